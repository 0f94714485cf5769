# Where an installation puts things (make install, make package), relative to
# its prefix, and the rule for the installed programs.
#
#   qelvo_install_program(target "what it does")   the program to the bin folder, with its man page
#
# The installer and pkunzip.exe are DOS programs that mkdist puts on release
# disks, not commands: they go to QELVO_INSTALL_PROGRAMS_DIR, where an installed
# mkdist finds them by the path QELVO_PROGRAMS_FROM_BIN from its own folder.
# Fixed paths, not GNUInstallDirs': the library's folder would otherwise depend
# on the prefix a build was configured with, and mkdist's path with it.
set(QELVO_INSTALL_BIN_DIR bin)
set(QELVO_INSTALL_LIB_DIR lib)
set(QELVO_INSTALL_PROGRAMS_DIR lib/qelvo)
set(QELVO_INSTALL_MAN_DIR share/man/man1)
set(QELVO_INSTALL_DOC_DIR share/doc/qelvo)
file(RELATIVE_PATH QELVO_PROGRAMS_FROM_BIN /${QELVO_INSTALL_BIN_DIR} /${QELVO_INSTALL_PROGRAMS_DIR})

# The man pages are made by help2man from each program's --help and --version,
# so the two never drift apart; on by default where help2man and gzip are found.
find_program(QELVO_HELP2MAN help2man)
find_program(QELVO_GZIP gzip)
if(QELVO_HELP2MAN AND QELVO_GZIP)
  set(_man_pages_by_default ON)
else()
  set(_man_pages_by_default OFF)
endif()
option(QELVO_MAN_PAGES "Make the installed programs' man pages with help2man" ${_man_pages_by_default})
if(QELVO_MAN_PAGES AND (NOT QELVO_HELP2MAN OR NOT QELVO_GZIP))
  message(WARNING "QELVO_MAN_PAGES is on, but help2man or gzip is missing: no man pages are made")
endif()

#   qelvo_install_program(target "what it does")   the text is the man page's NAME line
function(qelvo_install_program target what_it_does)
  install(TARGETS ${target} RUNTIME DESTINATION ${QELVO_INSTALL_BIN_DIR})
  if(NOT QELVO_MAN_PAGES OR NOT QELVO_HELP2MAN OR NOT QELVO_GZIP)
    return()
  endif()
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  set(page ${CMAKE_CURRENT_BINARY_DIR}/${name}.1)
  add_custom_command(
    OUTPUT ${page}.gz
    COMMAND ${QELVO_HELP2MAN} --no-info --name=${what_it_does} --output=${page} $<TARGET_FILE:${target}>
    COMMAND ${QELVO_GZIP} -9nf ${page}
    DEPENDS ${target}
    COMMENT "Making the man page of ${name} from its --help and --version"
    VERBATIM)
  add_custom_target(${target}_man_page ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${QELVO_INSTALL_MAN_DIR})
endfunction()
