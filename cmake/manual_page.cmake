# add_manual_page(PROGRAM SOURCE): makes PROGRAM.1 from SOURCE with the
# project's version in it, compresses it as Debian installs manual pages (-n:
# no name or time stamp inside, so the same page always gives the same bytes)
# into PROGRAM.1.gz, builds it with the target PROGRAM-manual and installs it.
include(GNUInstallDirs)

function(add_manual_page program source)
  set(page ${CMAKE_CURRENT_BINARY_DIR}/${program}.1)
  configure_file(${source} ${page} @ONLY)
  add_custom_command(
    OUTPUT ${page}.gz
    COMMAND gzip -9nc ${page} > ${page}.gz
    DEPENDS ${page}
    VERBATIM)
  add_custom_target(${program}-manual ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
