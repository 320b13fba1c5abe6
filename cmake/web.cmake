# The web build (Emscripten, the web preset): SDL2 built from Debian's own source package by
# scripts/web-sdl, with threads; the program runs main and the lister on a worker
# (PROXY_TO_PTHREAD) while the page's own thread runs the display's passes. Emscripten's own
# SDL2 package would pull in its port, which Debian's Emscripten cannot build: only the SDL
# built here is looked for.
include(${CMAKE_CURRENT_LIST_DIR}/built_sdl.cmake)
use_built_sdl(web web "the web")

# Shared memory for the worker and the page's thread, and WebAssembly's 16-byte vectors
# (SIMD), which the painting code's plain path is written in. Without them (OFF) the
# vectors compile to scalar code, for engines older than SIMD (Safari before 16.4, where
# shared memory came with 15.2); the page checks for them only in a build that has them.
option(COMBINACIONES_WEB_SIMD "WebAssembly SIMD in the web build" ON)
add_compile_options(-pthread)
if(COMBINACIONES_WEB_SIMD)
  add_compile_options(-msimd128)
endif()
add_link_options(-pthread)

# The most the heap may grow to: what the program's memory figures count as the room left.
set(WebHeapMaximum 1073741824)
set(web_link_options
    -sPROXY_TO_PTHREAD -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
    -sMAXIMUM_MEMORY=${WebHeapMaximum} -sPTHREAD_POOL_SIZE=2)
add_compile_options(-Wno-dollar-in-identifier-extension)  # EM_ASM names its arguments $0, $1...
# The line input catches a failed allocation (std::bad_alloc): C++ exceptions are caught
# there. Only there: Emscripten catches them through JavaScript, and every call that might
# throw in code built to catch goes out through a JavaScript stub, which made the listing
# several times slower when the whole program was built so.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/../screen/keyboard.cpp PROPERTIES
                            COMPILE_OPTIONS -fexceptions)
add_link_options(-fexceptions -Wno-pthreads-mem-growth)
# Link-time optimisation, as the native build has it: the listing's small calls inline
# across files. Asked at compile time only: Debian's Emscripten links the objects' bitcode
# together with its prebuilt libraries, which have no link-time form.
add_compile_options(-flto)
