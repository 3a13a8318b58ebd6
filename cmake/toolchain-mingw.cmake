# Cross build for Windows with Debian's mingw-w64 (the posix thread model,
# for std::thread and std::mutex). KIVO_MINGW_ARCH: x86_64 (default) or i686.
# Test programs run under 64-bit Wine, called directly (the 32-bit loader
# is what /usr/bin/wine picks when both are installed).
if(NOT KIVO_MINGW_ARCH)
    set(KIVO_MINGW_ARCH x86_64)
endif()
set(CMAKE_SYSTEM_NAME Windows)
if(KIVO_MINGW_ARCH STREQUAL "x86_64")
    set(CMAKE_SYSTEM_PROCESSOR AMD64)
    set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
else()
    set(CMAKE_SYSTEM_PROCESSOR x86)
    set(CMAKE_CROSSCOMPILING_EMULATOR wine)
endif()
set(_triple ${KIVO_MINGW_ARCH}-w64-mingw32)
set(CMAKE_C_COMPILER ${_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_triple}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${_triple} ${KIVO_WINDOWS_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Try-compiles see the same architecture and prefixes.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KIVO_MINGW_ARCH KIVO_WINDOWS_PREFIXES)
