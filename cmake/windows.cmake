# The Windows build (cmake/mingw-w64.cmake): SDL2 cross-built from Debian's own source
# package by scripts/windows-sdl, and every library linked in statically, so that
# combinaciones.exe is one file that needs no DLL beside it.
execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../scripts/windows-sdl --prefix
                OUTPUT_VARIABLE sdl2_prefix OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
if(NOT EXISTS ${sdl2_prefix}/.complete)
  message(FATAL_ERROR "SDL2 for Windows is not built yet (${sdl2_prefix}): "
                      "run scripts/windows-sdl, or scripts/build windows, which runs it")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${sdl2_prefix})
find_package(SDL2 REQUIRED CONFIG)
if(NOT TARGET SDL2::SDL2)
  add_library(SDL2::SDL2 ALIAS SDL2::SDL2-static)
endif()

# The C and C++ runtimes and the thread library go into each executable too.
add_link_options(-static)
enable_language(RC)  # the executable's icon (packaging/windows/combinaciones.rc)
