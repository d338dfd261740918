# The Debian package: `cpack -G DEB` in a build tree (native Linux builds)
# makes tmguess_VERSION_ARCH.deb, of section games, from the components that
# cmake/install.cmake installs plus the Debian parts below.
#
# - The programs go to /usr/games: lintian holds a package of section games
#   to that (the error package-section-games-but-contains-no-game, and a
#   warning for a game in /usr/bin), so the package installs them a second
#   time, there, as a component of its own that `cmake --install` leaves out.
# - The license is the Debian copyright file, in the machine-readable format,
#   made from LICENSE; a native package's changelog is changelog.gz.
# - Dependencies come from the binaries (dpkg-shlibdeps); they are stripped.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR CMAKE_CROSSCOMPILING)
  return()
endif()

set(TMGUESS_PACKAGE_MAINTAINER "tmguess developers <tmguess@example.org>"
  CACHE STRING "Maintainer field of the Debian package and its changelog's address")

install(TARGETS tmguess tmguess-batch RUNTIME DESTINATION games COMPONENT deb_programs EXCLUDE_FROM_ALL)

# The copyright file: the license's text as the Expat license paragraph,
# each line indented by one space and an empty line written " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE tmguess_license)
string(FIND "${tmguess_license}" "Permission is hereby granted" tmguess_grant)
string(SUBSTRING "${tmguess_license}" ${tmguess_grant} -1 tmguess_license)
string(STRIP "${tmguess_license}" tmguess_license)
string(REPLACE "\n\n" "\n.\n" tmguess_license "${tmguess_license}")
string(REPLACE "\n" "\n " TMGUESS_LICENSE_TEXT " ${tmguess_license}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${CMAKE_BINARY_DIR}/debian/copyright @ONLY)
unset(tmguess_license)
unset(tmguess_grant)

add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog.gz
  COMMAND ${TMGUESS_GZIP} -9n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/debian
  COMMENT "Compressing the Debian changelog")
add_custom_target(debian_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/debian/copyright ${CMAKE_BINARY_DIR}/debian/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT deb_docs EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tmguess)
set(CPACK_PACKAGE_VENDOR "the tmguess developers")
set(CPACK_PACKAGE_CONTACT "${TMGUESS_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "guessing game of a row of zeros and ones, played by Turing machines")
set(CPACK_PACKAGE_DESCRIPTION
"Think of an infinite row of zeros and ones: tmguess tries to guess it. It
enumerates small Turing machines with two symbols, always in the same order,
and shows the next digit of the first machine whose outputs reproduce the
beginning of the row given so far. It plays in a terminal of at least 80
columns and 24 lines.

tmguess-batch runs the same engine without a terminal, for scripts: it
predicts the digits that follow a row, scores a whole row, or plays the game
from a script of key presses.

License: MIT (Expat).")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL deb_programs manuals readme deb_docs)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TMGUESS_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
