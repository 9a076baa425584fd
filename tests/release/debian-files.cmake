# cmake -DSOURCE=... -DWORK=... -DHOMEPAGE=... -DMAINTAINER=... -P debian-files.cmake
# What debian/ repeats of the project agrees with it: the changelog is the
# one made from NEWS (make debian-changelog), and the control file names the
# home page and maintainer that the CMake build gives its own packages.
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE=${SOURCE} -DOUT=${WORK}/changelog
                        -P ${SOURCE}/packaging/debian-changelog.cmake RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "packaging/debian-changelog.cmake failed")
endif()
file(READ ${WORK}/changelog made)
file(READ ${SOURCE}/debian/changelog committed)
if(NOT made STREQUAL committed)
  message(FATAL_ERROR "debian/changelog is not the one NEWS makes: run make debian-changelog\n"
          "--- made from NEWS:\n${made}")
endif()
file(STRINGS ${SOURCE}/debian/control homepage REGEX "^Homepage: ")
file(STRINGS ${SOURCE}/debian/control maintainer REGEX "^Maintainer: ")
if(NOT homepage STREQUAL "Homepage: ${HOMEPAGE}")
  message(FATAL_ERROR "debian/control has '${homepage}', the project's home page is ${HOMEPAGE}")
endif()
if(NOT maintainer STREQUAL "Maintainer: ${MAINTAINER}")
  message(FATAL_ERROR "debian/control has '${maintainer}', the packages' maintainer is ${MAINTAINER}")
endif()
message(STATUS "debian/changelog is NEWS's; debian/control names ${HOMEPAGE} and ${MAINTAINER}")
