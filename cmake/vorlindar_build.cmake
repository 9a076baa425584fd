# The game's build helpers, for src/, early/ and common/.

# vorlindar_library(<name> SOURCES <files...> [FLAVOURED <libraries...>] [LIBS <libraries...>])
# Every game library comes in two builds: <name>, and (where tests are built)
# <name>_faults, the same sources with VORLINDAR_FAULT_INJECTION, in which an
# allocation can be made to fail on purpose. FLAVOURED names libraries made
# by this function: each build links the same build of them, and inherits
# the definition from them; a library with none is the one that defines it.
# LIBS are linked as they are by both builds.
function(vorlindar_library name)
  cmake_parse_arguments(L "" "" "SOURCES;FLAVOURED;LIBS" ${ARGN})
  set(suffixes "")
  if(VORLINDAR_TESTS)
    list(APPEND suffixes _faults)
  endif()
  foreach(suffix IN ITEMS "" ${suffixes})
    list(TRANSFORM L_FLAVOURED APPEND "${suffix}" OUTPUT_VARIABLE flavoured)
    add_library(${name}${suffix} STATIC ${L_SOURCES})
    target_include_directories(${name}${suffix} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name}${suffix} PUBLIC ${flavoured} ${L_LIBS})
  endforeach()
  if(VORLINDAR_TESTS AND NOT L_FLAVOURED)
    target_compile_definitions(${name}_faults PUBLIC VORLINDAR_FAULT_INJECTION=1)
  endif()
endfunction()

# vorlindar_program(<target> <main source> <game library>): a program's
# executable, with the module that holds WinMain linked as an object so that
# the Windows runtime's entry finds it.
function(vorlindar_program target main_source game_lib)
  add_executable(${target} WIN32 ${main_source})
  target_link_libraries(${target} PRIVATE ${game_lib} vorlindar_entry)
endfunction()
