# Cross-compiling for 64-bit ARM Linux (Raspberry Pi OS, Debian arm64) with Debian's
# g++-aarch64-linux-gnu, against the :arm64 libraries of the multiarch tree
# (dpkg --add-architecture arm64; scripts/setup arm64).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(target aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${target}-gcc)
set(CMAKE_CXX_COMPILER ${target}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${target})

# Libraries, headers and CMake packages only from the arm64 tree (/usr/lib/aarch64-linux-gnu,
# /usr/include and its aarch64-linux-gnu folder); programs from this machine.
set(CMAKE_FIND_ROOT_PATH /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config reads the arm64 libraries' .pc files, not this machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${target}/pkgconfig:/usr/share/pkgconfig)
