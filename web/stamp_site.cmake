# Writes the site's service worker (web/isolation.js) into a site folder with the build's id
# and the SHA-256 of each file it keeps, so that a new build is a new worker and the copy it
# takes is checked file by file. The id is the first 16 hex digits of the SHA-256 of the
# list of names and hashes: it changes exactly when a kept file does.
#
#   cmake -DSITE_DIR=<site> -DTEMPLATE=<web/isolation.js> -DFILES=<name,name,...>
#         -P web/stamp_site.cmake
#
# FILES are the kept files, relative to SITE_DIR (commas between them: a list in one
# argument).
foreach(variable IN ITEMS SITE_DIR TEMPLATE FILES)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "stamp_site.cmake: ${variable} is not given")
  endif()
endforeach()
string(REPLACE "," ";" names "${FILES}")
set(entries "")
foreach(name IN LISTS names)
  if(NOT EXISTS ${SITE_DIR}/${name})
    message(FATAL_ERROR "stamp_site.cmake: ${SITE_DIR}/${name} is missing")
  endif()
  file(SHA256 ${SITE_DIR}/${name} hash)
  list(APPEND entries "${name}:${hash}")
endforeach()
list(JOIN entries " " SITE_FILES)
string(SHA256 list_hash "${SITE_FILES}")
string(SUBSTRING ${list_hash} 0 16 BUILD_ID)
configure_file(${TEMPLATE} ${SITE_DIR}/isolation.js @ONLY)
