# cmake -DSOURCE=<top folder> -DOUT=<file> -P packaging/debian-changelog.cmake
# debian/changelog from NEWS (make debian-changelog writes it): an entry
# "<version>-1" per release, by the Maintainer of debian/control. The
# release_debian_files test checks that the committed file is what this makes.
include(${CMAKE_CURRENT_LIST_DIR}/news.cmake)
vorlindar_read_news(${SOURCE}/NEWS)
file(STRINGS ${SOURCE}/debian/control maintainer REGEX "^Maintainer: ")
string(REGEX REPLACE "^Maintainer: " "" maintainer "${maintainer}")
vorlindar_debian_changelog(changelog "-1" "${maintainer}")
file(WRITE ${OUT} "${changelog}")
