# Cross-builds renumber.exe for 64-bit Windows with the MinGW-w64 compilers of the posix thread
# model (the win32 one has no std::thread). Use: cmake -S . -B build-win
#   -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(RENUMBER_MINGW_PREFIX x86_64-w64-mingw32 CACHE STRING "Target triple of the MinGW-w64 tools")
set(CMAKE_C_COMPILER ${RENUMBER_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RENUMBER_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${RENUMBER_MINGW_PREFIX}-windres)

# Headers and libraries come from the MinGW-w64 tree only; programs from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${RENUMBER_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

