# Cross build for 64-bit Windows with Debian's MinGW-w64 (the POSIX thread
# model, which GoogleTest needs), tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MOVRELTA_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MOVRELTA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MOVRELTA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MOVRELTA_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MOVRELTA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthreads linked in: the programs need no DLL
# beyond those of Windows itself, so the ZIP holds the .exe alone.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Target programs (the tests, GoogleTest's discovery) run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)

# Debian has no GoogleTest built for Windows: build it from its sources.
set(MOVRELTA_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources to build")

# The windows-cross preset builds RelWithDebInfo (-O2) as the native build
# does: at -O3 GCC 12 reports a false -Wrestrict inside std::u16string's
# operator+ (GCC bug 105651).
