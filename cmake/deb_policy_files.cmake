# Run by CPack on the staged .deb tree, before it is packed: the files
# Debian's policy asks of a package that `cmake --install` need not write.
# gzip -n: no name or time in the header, so the bytes depend on the text
# alone. What this script writes is writable by its owner alone, whatever
# the umask.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

function(compress_into text gz)
  execute_process(COMMAND gzip -9nc "${text}" OUTPUT_FILE "${gz}" COMMAND_ERROR_IS_FATAL ANY)
  file(CHMOD "${gz}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

file(GLOB_RECURSE staged_man_pages "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/potencia.1")
foreach(page IN LISTS staged_man_pages)
  compress_into("${page}" "${page}.gz")
  file(REMOVE "${page}")
  get_filename_component(directory "${page}" DIRECTORY)
  get_filename_component(share "${directory}/../.." ABSOLUTE)
endforeach()
if(NOT share)
  message(FATAL_ERROR "no staged man page under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
set(doc "${share}/doc/potencia")
file(MAKE_DIRECTORY "${doc}")
compress_into("${CPACK_POTENCIA_CHANGELOG}" "${doc}/changelog.gz")

# The compiler's notes (.comment) are of no use in the installed binary.
file(GLOB_RECURSE staged_programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/potencia")
list(FILTER staged_programs INCLUDE REGEX "/bin/potencia$")
if(NOT staged_programs)
  message(FATAL_ERROR "no staged program under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(program IN LISTS staged_programs)
  execute_process(COMMAND "${CPACK_POTENCIA_OBJCOPY}" --remove-section=.comment "${program}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()

if(CPACK_POTENCIA_STATIC)
  file(MAKE_DIRECTORY "${share}/lintian/overrides")
  file(WRITE "${share}/lintian/overrides/potencia"
       "# Static by design: the program starts without finding or mapping any shared library.\n"
       "potencia: statically-linked-binary [usr/bin/potencia]\n")
  file(CHMOD "${share}/lintian/overrides/potencia" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  file(CHMOD "${share}/lintian" "${share}/lintian/overrides" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE
       OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()
