# cmake -DROOT=<source tree> -P game_includes.cmake
#
# Game code (src/, early/ and common/ under ROOT) reaches the platform through
# platform/win32.h alone: every other header of our layer, and the system's
# own <windows.h> that win32.h includes on Windows, is behind that one door.
# Prints each include that breaks the rule ("<file>: <include>", the file
# relative to ROOT) and fails when there is one.
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -P game_includes.cmake")
endif()
cmake_path(ABSOLUTE_PATH ROOT NORMALIZE)
set(door "${ROOT}/platform/win32.h")
set(violations "")

# True when an include of `name`, as seen from `dir`, names our layer.
function(names_platform out dir name)
  set(${out} FALSE PARENT_SCOPE)
  # Quoted names are looked up beside the file first, then from the top of
  # the tree; either way must stay out of platform/.
  foreach(base "${dir}" "${ROOT}")
    cmake_path(ABSOLUTE_PATH name BASE_DIRECTORY "${base}" NORMALIZE OUTPUT_VARIABLE path)
    string(FIND "${path}" "${ROOT}/platform/" at)
    if(at EQUAL 0 AND NOT path STREQUAL door)
      set(${out} TRUE PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

foreach(part src early common)
  file(GLOB_RECURSE files LIST_DIRECTORIES false
       "${ROOT}/${part}/*.h" "${ROOT}/${part}/*.hpp" "${ROOT}/${part}/*.cpp" "${ROOT}/${part}/*.inc")
  list(SORT files)
  foreach(file IN LISTS files)
    cmake_path(GET file PARENT_PATH dir)
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([<\"][^>\"]*[>\"]).*" "\\1" spelled "${line}")
      string(REGEX REPLACE "^[<\"](.*)[>\"]$" "\\1" name "${spelled}")
      string(TOLOWER "${name}" lower)
      names_platform(bad "${dir}" "${name}")
      if(lower STREQUAL "windows.h")
        set(bad TRUE)
      endif()
      if(bad)
        cmake_path(RELATIVE_PATH file BASE_DIRECTORY "${ROOT}" OUTPUT_VARIABLE shown)
        list(APPEND violations "${shown}: ${spelled}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  foreach(v IN LISTS violations)
    message("${v}")
  endforeach()
  message(FATAL_ERROR "game code includes the platform other than through platform/win32.h")
endif()
message("game code includes nothing of the platform but platform/win32.h")
