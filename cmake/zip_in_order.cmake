# Run by CPack after it made the zip, which lists the files in the order the
# file system gives them: the same zip again, from the same staged files
# with their times, in sorted order. A zip's times are local times: they
# are written in UTC, whatever the packager's time zone.
if(NOT CPACK_GENERATOR STREQUAL "ZIP")
  return()
endif()
get_filename_component(top "${CPACK_TEMPORARY_INSTALL_DIRECTORY}" DIRECTORY)
file(GLOB_RECURSE entries RELATIVE "${top}" "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(SORT entries)
string(JOIN "\n" listing ${entries})
file(WRITE "${top}/zip-entries.txt" "${listing}\n")
foreach(zip IN LISTS CPACK_PACKAGE_FILES)
  file(REMOVE "${zip}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env TZ=UTC "${CMAKE_COMMAND}" -E tar cf "${zip}" --format=zip --files-from=zip-entries.txt
                  WORKING_DIRECTORY "${top}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
