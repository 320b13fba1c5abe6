# Read by cpack before it packs. Without dpkg-shlibdeps (package dpkg-dev) CPack only warns
# and writes a .deb whose Depends is empty, a package that installs without SDL2 and then
# cannot start: stop instead, and say what to install.
if(CPACK_GENERATOR STREQUAL "DEB")
  cmake_policy(SET CMP0109 NEW)  # a program is what may be run, not what may be read
  find_program(dpkg_shlibdeps dpkg-shlibdeps)
  if(NOT dpkg_shlibdeps)
    message(FATAL_ERROR "dpkg-shlibdeps not found: it works out the package's dependencies. "
                        "Install dpkg-dev (scripts/setup package) and run cpack again.")
  endif()
endif()
