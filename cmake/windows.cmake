# The Windows build (cmake/mingw-w64.cmake): SDL2 cross-built from Debian's own source
# package by scripts/windows-sdl, and every library linked in statically, so that
# combinaciones.exe is one file that needs no DLL beside it.
include(${CMAKE_CURRENT_LIST_DIR}/built_sdl.cmake)
use_built_sdl(windows windows Windows)

# The C and C++ runtimes and the thread library go into each executable too.
add_link_options(-static)
enable_language(RC)  # the executable's icon (packaging/windows/combinaciones.rc)
