# The man page vkruler(1), written at build time from the help the built
# command prints, so that it always tells what this command does; installed
# compressed, as Debian keeps its man pages.
set(_vkruler_man ${PROJECT_BINARY_DIR}/man/vkruler.1)
find_program(VKRULERS_GZIP gzip DOC "gzip, to compress the installed man page")
add_custom_command(
  OUTPUT ${_vkruler_man}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/vkruler-manpage.sh $<TARGET_FILE:vkruler> ${_vkruler_man}
          ${PROJECT_VERSION} ${CMAKE_INSTALL_PREFIX}/${VKRULERS_INSTALL_PACKAGEDIR}/vkrulerspkg.so
  DEPENDS vkruler ${CMAKE_CURRENT_LIST_DIR}/vkruler-manpage.sh ${CMAKE_CURRENT_LIST_DIR}/help2roff.awk
  COMMENT "Writing the man page vkruler.1"
  VERBATIM)
if(VKRULERS_GZIP)
  # -n leaves the name and time out, so that the same page compresses the same.
  add_custom_command(
    OUTPUT ${_vkruler_man}.gz
    COMMAND ${VKRULERS_GZIP} -9 -n -k -f ${_vkruler_man}
    DEPENDS ${_vkruler_man}
    VERBATIM)
  add_custom_target(vkruler_man ALL DEPENDS ${_vkruler_man}.gz)
  install(FILES ${_vkruler_man}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Runtime)
else()
  add_custom_target(vkruler_man ALL DEPENDS ${_vkruler_man})
  install(FILES ${_vkruler_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Runtime)
endif()
