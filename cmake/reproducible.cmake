# The same sources give the same programs, byte for byte, whichever folder
# they are built in and whenever (see tests/release/reproducible.sh):
# - the folders of the sources and of the build tree are mapped to fixed
#   names in debug information, __FILE__ and the build-id computed over
#   them: "." for the sources, "build" for the tree (the later map wins for a
#   tree inside the sources); a Debug build keeps the real folders for its
#   debugger;
# - a Windows program carries no link time in its header;
# - the time stamps of what is packaged come from SOURCE_DATE_EPOCH, which
#   the Makefile sets from the last commit (CPack and gzip -n read it or
#   need none).
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  return()
endif()
foreach(map "${PROJECT_SOURCE_DIR}=." "${PROJECT_BINARY_DIR}=build")
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-ffile-prefix-map=${map}>)
endforeach()
if(WIN32)
  add_link_options(-Wl,--no-insert-timestamp)
endif()
