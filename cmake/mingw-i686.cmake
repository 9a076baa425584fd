# Cross build for 32-bit Windows with Debian's mingw-w64 compiler.
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
# Both threading variants of the Debian packages work: the game has one thread.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(VORLINDAR_MINGW_PREFIX i686-w64-mingw32)

# Prefer the plain names (Debian's alternatives), then either variant.
foreach(lang_tool C:gcc CXX:g++)
  string(REPLACE ":" ";" pair ${lang_tool})
  list(GET pair 0 lang)
  list(GET pair 1 tool)
  find_program(VORLINDAR_MINGW_${lang}
    NAMES ${VORLINDAR_MINGW_PREFIX}-${tool} ${VORLINDAR_MINGW_PREFIX}-${tool}-win32
          ${VORLINDAR_MINGW_PREFIX}-${tool}-posix
    REQUIRED)
  set(CMAKE_${lang}_COMPILER ${VORLINDAR_MINGW_${lang}})
endforeach()
find_program(CMAKE_RC_COMPILER NAMES ${VORLINDAR_MINGW_PREFIX}-windres)
find_program(CMAKE_AR NAMES ${VORLINDAR_MINGW_PREFIX}-ar REQUIRED)
find_program(CMAKE_RANLIB NAMES ${VORLINDAR_MINGW_PREFIX}-ranlib REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${VORLINDAR_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# printf and friends from mingw's own C99 implementation, not msvcrt's: "%lf"
# and "inf"/"nan" then print as they do with glibc.
set(CMAKE_C_FLAGS_INIT "-D__USE_MINGW_ANSI_STDIO=1")
set(CMAKE_CXX_FLAGS_INIT "-D__USE_MINGW_ANSI_STDIO=1")

# The programs must start on a bare Windows: no libgcc_s, libstdc++ or
# libwinpthread DLL beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
