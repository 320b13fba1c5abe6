# SDL2 for a system Debian packages no SDL2 for (Windows, the browser): built once from
# Debian's own source package by scripts/<system>-sdl (windows-sdl, web-sdl), kept outside
# the tree, and only that build is looked for, never an SDL2 of the machine's or of the
# toolchain's own. Defines SDL2::SDL2. preset is the build preset that builds it first,
# what the system's name in a message.
set(built_sdl_scripts ${CMAKE_CURRENT_LIST_DIR}/../scripts)
macro(use_built_sdl system preset what)
  execute_process(COMMAND ${built_sdl_scripts}/${system}-sdl --prefix
                  OUTPUT_VARIABLE sdl2_prefix OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  if(NOT EXISTS ${sdl2_prefix}/.complete)
    message(FATAL_ERROR "SDL2 for ${what} is not built yet (${sdl2_prefix}): "
                        "run scripts/${system}-sdl, or scripts/build ${preset}, which runs it")
  endif()
  find_package(SDL2 REQUIRED CONFIG PATHS ${sdl2_prefix} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT TARGET SDL2::SDL2)
    add_library(SDL2::SDL2 ALIAS SDL2::SDL2-static)
  endif()
endmacro()
