# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (posix threads,
# so std::thread and std::mutex work). Used for Qt itself and for the program.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(RV47_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${RV47_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RV47_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${RV47_MINGW_PREFIX}-windres)

# Only the cross sysroot and what is added with -DCMAKE_FIND_ROOT_PATH (the
# cross-built Qt) hold target files.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${RV47_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests run the programs under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
