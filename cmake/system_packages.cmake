# Every object is compiled again when a system package that the compiler reads from is
# upgraded: the compiler itself, or any package with headers in its include directories
# (glibc's, the C++ library's, SDL's, X11's).
#
# dpkg installs a package's files with the times they had when the package was built, so
# the headers of an upgrade are older than the objects compiled before it, and the build
# tool takes those objects as up to date. Only the files edited since are compiled against
# the new headers, and one program then links objects of both: glibc 2.36-9+deb12u15
# renamed fields of pthread_cond_t, and the link-time optimiser found KeyQueue,
# DisplayState and SdlBeeper (which hold condition variables) defined twice. dpkg writes a
# package's list of files anew whenever it installs the package, at the time it does so:
# every object depends on those lists, through links in the build directory (a list's
# name has the package's architecture after a colon, which make cannot take).
find_program(DPKG_QUERY_PROGRAM dpkg-query)
set(system_package_lists "")
if(DPKG_QUERY_PROGRAM)
  set(compiler_paths ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
  file(REAL_PATH ${CMAKE_CXX_COMPILER} compiler)
  list(APPEND compiler_paths ${compiler})
  # Each line: "package[:arch], package[:arch], ...: path". A path of no package (one in
  # /usr/local) only makes dpkg-query's status 1.
  execute_process(COMMAND ${DPKG_QUERY_PROGRAM} -S ${compiler_paths}
                  OUTPUT_VARIABLE owners ERROR_QUIET)
  string(REGEX REPLACE ":[ ]+/[^\n]*" "" owners "${owners}")
  string(REGEX REPLACE "[,\n][ ]*" ";" owners "${owners}")
  list(REMOVE_DUPLICATES owners)
  set(links ${CMAKE_BINARY_DIR}/system-packages)
  file(REMOVE_RECURSE ${links})
  file(MAKE_DIRECTORY ${links})
  foreach(package IN LISTS owners)
    if(package AND EXISTS /var/lib/dpkg/info/${package}.list)
      string(REPLACE ":" "_" link ${links}/${package}.list)
      file(CREATE_LINK /var/lib/dpkg/info/${package}.list ${link} SYMBOLIC)
      list(APPEND system_package_lists ${link})
    endif()
  endforeach()
endif()

# Makes every compiled source of every target in `directory` and below depend on the
# packages' lists. OBJECT_DEPENDS is a property of a source in the directory of its target.
function(depend_on_system_packages directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      if(source MATCHES "^\\$<" OR NOT source MATCHES "\\.(c|cc|cpp|cxx)$")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir})
      set_property(SOURCE ${source} TARGET_DIRECTORY ${target}
                   PROPERTY OBJECT_DEPENDS ${system_package_lists})
    endforeach()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    depend_on_system_packages(${subdirectory})
  endforeach()
endfunction()
