# The web page: Debian's Emscripten (em++ 3.1.6). Its JavaScript optimiser
# finds its node modules only through NODE_PATH when the node on PATH is not
# Debian's own, so every compile and link step gets it (harmless otherwise).
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
set(CMAKE_CXX_COMPILER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
# The calculator's failures are exceptions, caught by the page's one handler.
# Optimised across the libraries at the link (-flto): what the page does not
# call is left out, some 50 KB of the page.
set(CMAKE_CXX_FLAGS_INIT "-fexceptions -flto")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions -flto")
