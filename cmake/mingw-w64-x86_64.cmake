# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (POSIX threads, so C++ threads
# and mutexes work), running what the build makes under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(OXAL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${OXAL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${OXAL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${OXAL_MINGW_TRIPLE}-windres)

# Libraries built for Windows by scripts/build-windows.sh live in this prefix.
set(OXAL_WINDOWS_PREFIX "" CACHE PATH "Prefix holding the Windows builds of third-party libraries")
set(CMAKE_FIND_ROOT_PATH /usr/${OXAL_MINGW_TRIPLE} ${OXAL_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# The framework's CMake package is the build machine's own (its helper tools run here).
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
# pkg-config finds the Windows libraries only, never the build machine's. Compiler checks
# read this file again in the same process: they must see the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES OXAL_WINDOWS_PREFIX)
set(ENV{PKG_CONFIG_LIBDIR} "${OXAL_WINDOWS_PREFIX}/lib/pkgconfig:/usr/${OXAL_MINGW_TRIPLE}/lib/pkgconfig")

# Everything static: the files import only Windows' own DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Release plug-in files ship without their symbol tables (about 40 % of their size).
set(CMAKE_SHARED_LINKER_FLAGS_RELEASE_INIT "-s")
set(CMAKE_MODULE_LINKER_FLAGS_RELEASE_INIT "-s")

find_program(OXAL_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(OXAL_WINE64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${OXAL_WINE64})
endif()
