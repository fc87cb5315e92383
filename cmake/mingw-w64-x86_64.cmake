# Cross-building the host for 64-bit Windows with Debian's MinGW-w64 compilers
# (the POSIX-threads variants, so std::thread works). Programs are linked
# statically and so need no MinGW runtime DLLs (libidn2 alone is a DLL, see
# WindowsDependencies.cmake); tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TOVANEL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TOVANEL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOVANEL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TOVANEL_MINGW_TRIPLE}-windres)

# Headers and libraries come from the MinGW sysroot and the cached builds of
# the C libraries (TOVANEL_WINDOWS_LIB_PREFIXES); programs (windres, wine)
# from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${TOVANEL_MINGW_TRIPLE} ${TOVANEL_WINDOWS_LIB_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs run under Wine; CTest and test discovery go through this.
find_program(TOVANEL_WINE wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/windows/wine-run.sh)

# No link time in the PE header: the same sources give the same program.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-Wl,--no-insert-timestamp")

# try_compile projects see the same library prefixes.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TOVANEL_WINDOWS_LIB_PREFIXES)
