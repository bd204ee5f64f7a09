# CPack runs this on the staged package: strips the executable as Debian's own
# packages are stripped, without the symbols and without the .comment and
# .note sections.
set(exe "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/newton-gauss")
if(NOT EXISTS "${exe}")
  message(FATAL_ERROR "No executable to strip at ${exe}")
endif()
execute_process(COMMAND "${CPACK_NEWTON_GAUSS_STRIP}" --remove-section=.comment --remove-section=.note "${exe}"
  COMMAND_ERROR_IS_FATAL ANY)
