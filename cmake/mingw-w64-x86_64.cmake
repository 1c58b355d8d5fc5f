# Cross-compiling the Windows programs on Linux with MinGW-w64 (64-bit, POSIX
# threads), each program one .exe with the C++ run-time linked in.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(BESEDKA_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BESEDKA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BESEDKA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${BESEDKA_MINGW_TRIPLE}-windres)

# Libraries and headers come from the MinGW-w64 tree only, never from the
# build machine's /usr/include; programs (tools run during the build) do.
set(CMAKE_FIND_ROOT_PATH /usr/${BESEDKA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libstdc++, libgcc and winpthreads linked statically: no DLL beside the
# programs; so is zlib, found as its static library.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(ZLIB_USE_STATIC_LIBS ON)
