# Run by CPack on the staged .deb tree, before it is packed: the files
# Debian's policy asks of a package that `cmake --install` need not write.
file(GLOB_RECURSE staged_man_pages "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/potencia.1")
foreach(page IN LISTS staged_man_pages)
  get_filename_component(directory "${page}" DIRECTORY)
  file(ARCHIVE_CREATE OUTPUT "${page}.gz" PATHS "${page}" FORMAT raw COMPRESSION GZip COMPRESSION_LEVEL 9 MTIME 0)
  file(REMOVE "${page}")
  get_filename_component(share "${directory}/../.." ABSOLUTE)
endforeach()
if(NOT share)
  message(FATAL_ERROR "no staged man page under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
set(doc "${share}/doc/potencia")
file(MAKE_DIRECTORY "${doc}")
file(ARCHIVE_CREATE OUTPUT "${doc}/changelog.gz" PATHS "${CPACK_POTENCIA_SOURCE_DIR}/doc/changelog" FORMAT raw
     COMPRESSION GZip COMPRESSION_LEVEL 9 MTIME 0)
# The program is static by design: it must start without any shared library.
file(MAKE_DIRECTORY "${share}/lintian/overrides")
file(WRITE "${share}/lintian/overrides/potencia" "potencia: statically-linked-binary [usr/bin/potencia]\n")
