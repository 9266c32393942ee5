# Read by CPack before each package: SOURCE_DATE_EPOCH, when it is not set,
# becomes the time of the last commit of the source tree, so that the same
# commit packed anywhere, at any time, gives the same bytes. A tree that is
# not a git checkout of its own (an unpacked source archive) needs it set.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git rev-parse --show-toplevel WORKING_DIRECTORY "${CPACK_POTENCIA_SOURCE_DIR}"
                  OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status ERROR_QUIET)
  file(REAL_PATH "${CPACK_POTENCIA_SOURCE_DIR}" source)
  if(status EQUAL 0)
    file(REAL_PATH "${top}" top)
  endif()
  if(status EQUAL 0 AND top STREQUAL source)
    execute_process(COMMAND git log -1 --format=%ct WORKING_DIRECTORY "${source}"
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
  else()
    message(NOTICE "CPack: ${source} is no git checkout and SOURCE_DATE_EPOCH is not set: "
                   "the package carries the time it is made")
  endif()
endif()
