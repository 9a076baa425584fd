# cmake -DBUILD=<build tree> -DLIST=<file> -DCMAKE_INSTALL_PREFIX=<prefix> -P install-recorded.cmake:
# what `cmake --install` does, and the list of the files it installed into
# LIST (make install and make uninstall). The build tree's own
# install_manifest.txt is written again by every install from that tree (the
# test suite's and CPack's included), so it cannot tell what make install put
# where; this list is written by make install alone.
foreach(var BUILD LIST CMAKE_INSTALL_PREFIX)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "install-recorded.cmake: ${var} is not set")
  endif()
endforeach()
include("${BUILD}/cmake_install.cmake")
list(JOIN CMAKE_INSTALL_MANIFEST_FILES "\n" installed)
file(WRITE "${LIST}" "${installed}\n")
