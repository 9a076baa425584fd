# cmake -DHEADER=page.h -DSOURCE=page.js -DOUTPUT=<build>/page.js -P page_protocol.cmake
#
# page.js as the page loads it: the numbers page.h names for the calls
# between the page and the front end (each "kName = number," on a line of
# its own there) written in place of its @PAGE_PROTOCOL@ marker, so that
# page.h is the one list of them.
file(STRINGS ${HEADER} lines REGEX "^ *k[A-Za-z]+ = -?[0-9]+,")
set(names "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^ *(k[A-Za-z]+) = (-?[0-9]+),.*" "\\1 = \\2" name_value "${line}")
  string(APPEND names "  var ${name_value};\n")
endforeach()
if(names STREQUAL "")
  message(FATAL_ERROR "${HEADER} names no numbers")
endif()
file(READ ${SOURCE} page)
string(FIND "${page}" "  /* @PAGE_PROTOCOL@ */\n" at)
if(at LESS 0)
  message(FATAL_ERROR "${SOURCE} has no @PAGE_PROTOCOL@ marker")
endif()
string(REPLACE "  /* @PAGE_PROTOCOL@ */\n" "${names}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
