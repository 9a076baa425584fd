# CPACK_PROJECT_CONFIG_FILE: read by cpack for each package. CPack's source
# package (make package_source) is switched off: it would pack the build
# trees that live inside the sources; `make dist` makes the source release
# from git instead.
if(CPACK_INSTALLED_DIRECTORIES)
  message(FATAL_ERROR "The source release is made by `make dist` (git archive), not by CPack.")
endif()
