# Packages made by CPack: a .deb of the static Linux program, for Windows a
# .zip holding the stripped potencia.exe beside a user's read-me and the
# licence, for WASI the page's .zip, and a source .tar.xz.
# Every value reaches CPack as it is written here, regular expressions too.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME potencia)
set(CPACK_PACKAGE_VENDOR "The potencia developers")
set(CPACK_PACKAGE_CONTACT "The potencia developers <potencia@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "raise a real number to a whole power, bit for bit as the x87 does")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
# The staged directories as a root-owned install has them, whatever the umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_POTENCIA_SOURCE_DIR ${PROJECT_SOURCE_DIR})
# Every time in a package is SOURCE_DATE_EPOCH, the last commit's time
# unless it is set, so that the same source gives the same bytes.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package_time.cmake)

# The sources alone: no build tree, no version control.
set(CPACK_SOURCE_GENERATOR TXZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION})
foreach(directory SOURCE BINARY)
  string(REGEX REPLACE "([][+.*?()^$|\\\\])" "\\\\\\1" POTENCIA_${directory}_PATTERN "${PROJECT_${directory}_DIR}")
endforeach()
set(CPACK_SOURCE_IGNORE_FILES "^${POTENCIA_BINARY_PATTERN}/" "^${POTENCIA_SOURCE_PATTERN}/build/"
    "^${POTENCIA_SOURCE_PATTERN}/\\.git" "^${POTENCIA_SOURCE_PATTERN}/CMakeUserPresets\\.json$")

if(WASI)
  include(${PROJECT_SOURCE_DIR}/web/packaging.cmake)
elseif(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win32)
  # One folder, potencia-VERSION-win32, as users unpack it.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  # Text files in the zip are for Notepad: CR LF, and named .txt.
  configure_file(doc/windows_readme.txt.in README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_staged_times.cmake)
  set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/zip_in_order.cmake)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
  # CPack puts the summary first and indents every line of this text.
  string(JOIN "\n" CPACK_DEBIAN_PACKAGE_DESCRIPTION
         "potencia asks on the console, in Portuguese, for a base and a whole,"
         "non-negative exponent, and writes the power with six significant digits."
         "Every product, conversion and digit is computed exactly as a 32-bit"
         "Windows program on the x87 floating-point unit computes it: the base is"
         "read in 80-bit arithmetic, the power is formed by repeated squaring with"
         "every product rounded twice, and the digits come from 80-bit scaling."
         "The arithmetic is the program's own software, so the results are the"
         "same on every processor.")
  # The program is linked statically: it depends on no other package.
  if(POTENCIA_STATIC)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "")
  else()
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  endif()
  # Debian's policy: a copyright file and a compressed changelog per package.
  set(POTENCIA_DEB_DOC ${CMAKE_BINARY_DIR}/deb-doc)
  file(MAKE_DIRECTORY ${POTENCIA_DEB_DOC})
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE POTENCIA_LICENSE_TEXT)
  file(WRITE ${POTENCIA_DEB_DOC}/copyright
       "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
       "Upstream-Name: potencia\n\nFiles: *\nCopyright: 2026 The potencia developers\nLicense: Expat\n")
  string(REPLACE "\n\n" "\n .\n" POTENCIA_LICENSE_PARAGRAPHS "${POTENCIA_LICENSE_TEXT}")
  string(REGEX REPLACE "\n([^ ])" "\n \\1" POTENCIA_LICENSE_PARAGRAPHS "${POTENCIA_LICENSE_PARAGRAPHS}")
  file(APPEND ${POTENCIA_DEB_DOC}/copyright " ${POTENCIA_LICENSE_PARAGRAPHS}")
  install(FILES ${POTENCIA_DEB_DOC}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
  configure_file(doc/changelog.in ${POTENCIA_DEB_DOC}/changelog @ONLY)
  # What only the .deb holds: the man page compressed, a changelog, the
  # binary without its compiler notes, and the note that it is static on
  # purpose.
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb_policy_files.cmake
                              ${PROJECT_SOURCE_DIR}/cmake/package_staged_times.cmake)
  set(CPACK_POTENCIA_CHANGELOG ${POTENCIA_DEB_DOC}/changelog)
  set(CPACK_POTENCIA_STATIC ${POTENCIA_STATIC})
  set(CPACK_POTENCIA_OBJCOPY ${CMAKE_OBJCOPY})
endif()

include(CPack)
