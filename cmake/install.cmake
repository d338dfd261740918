# What `cmake --install` puts in place, under GNU directory names: both
# programs in bin, their manual pages in section 6 (games), compressed, and
# the README and the license under share/doc/tmguess.
#
# Every rule names its component, so that the Debian package
# (cmake/package.cmake) can take the manual pages and the README as they are
# and put the programs and the license its own way.
include(GNUInstallDirs)

# Directories made by an install are 0755 whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS tmguess tmguess-batch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT readme)
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT license)

# The manual pages carry the project's version; each is compressed as Debian
# wants it (gzip -9n: best, and without the name and time stamp of the
# uncompressed file, so that every build gives the same bytes).
if(NOT WIN32)
  find_program(TMGUESS_GZIP gzip REQUIRED)
  set(tmguess_manual_pages "")
  foreach(page tmguess.6 tmguess-batch.6)
    configure_file(man/${page}.in ${CMAKE_BINARY_DIR}/man/${page} @ONLY)
    add_custom_command(
      OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.gz
      COMMAND ${TMGUESS_GZIP} -9n -c ${page} > ${page}.gz
      DEPENDS ${CMAKE_BINARY_DIR}/man/${page}
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/man
      COMMENT "Compressing the manual page ${page}")
    list(APPEND tmguess_manual_pages ${CMAKE_BINARY_DIR}/man/${page}.gz)
  endforeach()
  add_custom_target(manual_pages ALL DEPENDS ${tmguess_manual_pages})
  install(FILES ${tmguess_manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT manuals)
  unset(tmguess_manual_pages)
endif()
