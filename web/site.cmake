# What a web host serves, and what a user downloads, both built with the program:
#
#   <build>/site/                          the site: index.html, page.js, page.css, the
#                                          service worker isolation.js, the icon, and the
#                                          program (combinaciones.js, its worker and .wasm)
#   <build>/combinaciones-<version>-web.zip   the same, with README.txt and LICENSE.txt, in a
#                                          folder of that name
set(site_dir ${CMAKE_BINARY_DIR}/site)
set(site_name combinaciones-${PROJECT_VERSION}-web)
set(site_zip ${CMAKE_BINARY_DIR}/${site_name}.zip)
set(site_sources index.html page.js page.css isolation.js)
set(site_files "")
foreach(file IN LISTS site_sources)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${file} ${site_dir}/${file} COPYONLY)
  list(APPEND site_files ${site_dir}/${file})
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/packaging/icons/hicolor/scalable/apps/combinaciones.svg
               ${site_dir}/combinaciones.svg COPYONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/icons/hicolor/48x48/apps/combinaciones.png
               ${site_dir}/combinaciones.png COPYONLY)
list(APPEND site_files ${site_dir}/combinaciones.svg ${site_dir}/combinaciones.png)

# The program's files, copied in after each link.
set(program_files combinaciones.js combinaciones.worker.js combinaciones.wasm)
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
