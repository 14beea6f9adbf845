# Cross-building for 64-bit Windows with Debian's mingw-w64 (posix threads), the runtime
# linked statically so that kt508wx.exe runs on its own, and Wine running the test programs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
# The Windows dependencies (scripts/windows-deps: -DKT_WINDOWS_DEPS=<its folder>) are searched
# first, and nothing is searched on the Linux side.
if(NOT KT_WINDOWS_DEPS AND DEFINED ENV{KT_WINDOWS_DEPS})
  set(KT_WINDOWS_DEPS $ENV{KT_WINDOWS_DEPS})
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KT_WINDOWS_DEPS)
if(KT_WINDOWS_DEPS)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${KT_WINDOWS_DEPS})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run)
