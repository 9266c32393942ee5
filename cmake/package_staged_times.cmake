# Run by CPack on the staged tree, before it is packed: every file and
# directory gets the time SOURCE_DATE_EPOCH, as the archive takes the times
# it finds.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
  list(APPEND staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
  execute_process(COMMAND touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" ${staged} COMMAND_ERROR_IS_FATAL ANY)
endif()
