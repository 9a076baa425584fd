# Hardened programs by default, as a distribution builds them.
#
# Linux (and other ELF systems): the flags Debian's dpkg-buildflags gives with
# DEB_BUILD_MAINT_OPTIONS=hardening=+all (stack protector, _FORTIFY_SOURCE,
# format checks, full RELRO with immediate binding; PIE is the compiler's
# default there and is asked for here too; stack clash and control-flow
# protection as newer releases add them). Where dpkg-buildflags is missing
# the same list stands in. The build type keeps its own -g and -O, and the
# file prefix map is reproducible.cmake's.
#
# Windows (mingw-w64): the stack protector, and the PE flags that let the
# loader place the program anywhere (ASLR) and refuse to run data as code.
#
# The sanitizer and fuzz trees turn this off (VORLINDAR_HARDENING=OFF):
# _FORTIFY_SOURCE's checked calls would go round their interceptors.
option(VORLINDAR_HARDENING "Build with the hardening flags of a distribution" ON)
if(NOT VORLINDAR_HARDENING OR EMSCRIPTEN OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  return()
endif()

if(WIN32)
  add_compile_options(-fstack-protector-strong)
  add_link_options(-fstack-protector-strong -Wl,--dynamicbase -Wl,--nxcompat)
  return()
endif()

set(vorlindar_hardening_cppflags -Wdate-time -D_FORTIFY_SOURCE=2)
set(vorlindar_hardening_cxxflags -fstack-protector-strong -Wformat -Werror=format-security)
set(vorlindar_hardening_ldflags -Wl,-z,relro -Wl,-z,now)
find_program(VORLINDAR_DPKG_BUILDFLAGS dpkg-buildflags)
mark_as_advanced(VORLINDAR_DPKG_BUILDFLAGS)
if(VORLINDAR_DPKG_BUILDFLAGS)
  foreach(kind cppflags cxxflags ldflags)
    string(TOUPPER ${kind} variable)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${VORLINDAR_DPKG_BUILDFLAGS} --get ${variable}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed
      ERROR_QUIET)
    if(failed)
      continue()
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-(g|O)|^-f(file|debug|macro)-prefix-map=")
    set(vorlindar_hardening_${kind} ${flags})
  endforeach()
endif()

# _FORTIFY_SOURCE needs the optimizer; a Debug build would only be warned.
# A level the builder chose (dpkg-buildflags in debian/rules) stands.
foreach(flag ${vorlindar_hardening_cppflags})
  if(flag MATCHES "^-D_FORTIFY_SOURCE")
    if(NOT "$ENV{CPPFLAGS} ${CMAKE_C_FLAGS} ${CMAKE_CXX_FLAGS}" MATCHES "_FORTIFY_SOURCE")
      add_compile_options($<$<NOT:$<CONFIG:Debug>>:${flag}>)
    endif()
  else()
    add_compile_options(${flag})
  endif()
endforeach()
add_compile_options(${vorlindar_hardening_cxxflags})
add_link_options(${vorlindar_hardening_ldflags})

# What newer dpkg-buildflags add to +all, where the compiler has it: stack
# clash protection, and control-flow protection (x86) or branch protection
# (arm64).
include(CheckCXXCompilerFlag)
foreach(flag -fstack-clash-protection -fcf-protection -mbranch-protection=standard)
  string(MAKE_C_IDENTIFIER "VORLINDAR_HAS${flag}" known)
  check_cxx_compiler_flag(${flag} ${known})
  if(${known})
    add_compile_options(${flag})
  endif()
endforeach()

include(CheckPIESupported)
check_pie_supported(LANGUAGES C CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
