# cmake -DCHECKER=<game_includes.cmake> -DFIXTURE=<dir> -P game_includes_test.cmake
#
# The include rule's checker on a small tree of its own: it must fail, and
# name exactly the includes that break the rule.
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${FIXTURE} -P ${CHECKER}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(APPEND out "${err}")
if(result EQUAL 0)
  message(FATAL_ERROR "the checker passed a tree that breaks the rule:\n${out}")
endif()
set(expected
  "src/layer_header.cpp: \"platform/frontend.h\""
  "early/angled.h: <platform/core/core.h>"
  "common/relative.cpp: \"../platform/headless/headless.h\""
  "common/system.cpp: <Windows.h>")
string(REGEX MATCHALL "[a-z_]+/[a-z_]+\\.(cpp|h): [^\n]*" found "${out}")
if(NOT found STREQUAL expected)
  list(JOIN expected "\n  " e)
  list(JOIN found "\n  " f)
  message(FATAL_ERROR "expected:\n  ${e}\nfound:\n  ${f}\nchecker output:\n${out}")
endif()
message("the checker names every include that breaks the rule, and only those")
