# What a web host serves, and what a user downloads, both built with the program:
#
#   <build>/site/                          the site: index.html, offline.js, page.js, page.css,
#                                          the service worker isolation.js, the web app
#                                          manifest and its icons, the icon, the program
#                                          (combinaciones.js, its worker where Emscripten
#                                          makes one, and .wasm), and the
#                                          isolation headers for hosts that read them
#                                          (_headers, .htaccess)
#   <build>/combinaciones-<version>-web.zip   the same, with README.txt and LICENSE.txt, in a
#                                          folder of that name
set(site_dir ${CMAKE_BINARY_DIR}/site)
set(site_name combinaciones-${PROJECT_VERSION}-web)
set(site_zip ${CMAKE_BINARY_DIR}/${site_name}.zip)
set(site_sources offline.js page.js page.css _headers .htaccess)
set(site_files "")
foreach(file IN LISTS site_sources)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${file} ${site_dir}/${file} COPYONLY)
  list(APPEND site_files ${site_dir}/${file})
endforeach()
# The program's files, copied in after each link. Emscripten before 3.1.58 (Debian 12 has
# 3.1.6) writes the threads' start-up into a worker file of its own; later ones (Debian
# 13 has 3.1.69) start the threads from combinaciones.js itself.
set(program_files combinaciones.js combinaciones.wasm)
# The page's script element names the threads' file, which the page hands their workers.
set(ThreadsFile "")
if(EMSCRIPTEN_VERSION VERSION_LESS 3.1.58)
  set(ThreadsFile combinaciones.worker.js)
  list(APPEND program_files ${ThreadsFile})
endif()
# Whether the page checks for WebAssembly SIMD: a build without it (cmake/web.cmake) runs
# where SIMD is missing.
if(COMBINACIONES_WEB_SIMD)
  set(WebSimd yes)
else()
  set(WebSimd no)
endif()
# The page's and the manifest's theme colour is the screen's background (lister/lister.h).
file(STRINGS ${CMAKE_SOURCE_DIR}/lister/lister.h background_line
     REGEX "ColourValue ScreenBackground = 0x[0-9A-Fa-f]+;")
string(REGEX REPLACE ".*= 0x([0-9A-Fa-f]+).*" "#\\1" ScreenBackground "${background_line}")
foreach(file IN ITEMS index.html manifest.webmanifest)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${file} ${site_dir}/${file} @ONLY)
  list(APPEND site_files ${site_dir}/${file})
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/packaging/icons/hicolor/scalable/apps/combinaciones.svg
               ${site_dir}/combinaciones.svg COPYONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/icons/hicolor/48x48/apps/combinaciones.png
               ${site_dir}/combinaciones.png COPYONLY)
list(APPEND site_files ${site_dir}/combinaciones.svg ${site_dir}/combinaciones.png)

# The manifest's icons, drawn by the tool that draws the desktop's (one drawing for both).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(web_icons combinaciones-192.png combinaciones-512.png combinaciones-maskable-512.png)
set(web_icon_files "")
foreach(file IN LISTS web_icons)
  list(APPEND web_icon_files ${site_dir}/${file})
endforeach()
add_custom_command(
  OUTPUT ${web_icon_files}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/make_icon.py --web ${site_dir}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/make_icon.py ${CMAKE_SOURCE_DIR}/screen/base/glyphs.cpp
          ${CMAKE_SOURCE_DIR}/lister/lister.h
  COMMENT "Drawing the web app's icons"
  VERBATIM)

set(program_copies "")
foreach(file IN LISTS program_files)
  list(APPEND program_copies ${site_dir}/${file})
endforeach()
add_custom_command(
  OUTPUT ${program_copies}
  COMMAND ${CMAKE_COMMAND} -E copy ${program_files} ${site_dir}/
  DEPENDS combinaciones
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Copying the program into the site"
  VERBATIM)

# The service worker, with the build's id and the hashes of the files it keeps for use with
# no network: every file a visit loads (the page's address stands for index.html).
set(kept_files offline.js page.js page.css index.html manifest.webmanifest combinaciones.svg
               combinaciones.png ${web_icons} ${program_files})
list(JOIN kept_files "," kept_list)
add_custom_command(
  OUTPUT ${site_dir}/isolation.js
  COMMAND ${CMAKE_COMMAND} -DSITE_DIR=${site_dir} -DTEMPLATE=${CMAKE_CURRENT_LIST_DIR}/isolation.js
          -DFILES=${kept_list} -P ${CMAKE_CURRENT_LIST_DIR}/stamp_site.cmake
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/isolation.js ${CMAKE_CURRENT_LIST_DIR}/stamp_site.cmake
          ${site_files} ${web_icon_files} ${program_copies}
  COMMENT "Stamping the site's service worker with the build"
  VERBATIM)
list(APPEND site_files ${web_icon_files} ${site_dir}/isolation.js)

set(zip_stage ${CMAKE_BINARY_DIR}/zip-stage)
configure_file(${CMAKE_CURRENT_LIST_DIR}/README.txt ${zip_stage}/README.txt @ONLY)
add_custom_command(
  OUTPUT ${site_zip}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${zip_stage}/${site_name}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${site_dir} ${zip_stage}/${site_name}
  COMMAND ${CMAKE_COMMAND} -E copy ${zip_stage}/README.txt ${zip_stage}/${site_name}/README.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/LICENSE ${zip_stage}/${site_name}/LICENSE.txt
  COMMAND ${CMAKE_COMMAND} -E rm -f ${site_zip}
  COMMAND ${CMAKE_COMMAND} -E chdir ${zip_stage} ${CMAKE_COMMAND} -E tar cf ${site_zip} --format=zip
          ${site_name}
  DEPENDS ${site_files} ${program_copies} ${zip_stage}/README.txt
  COMMENT "Packing ${site_name}.zip"
  VERBATIM)
add_custom_target(site ALL DEPENDS ${site_zip})
