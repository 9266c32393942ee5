# The page's zip, potencia-<version>-web.zip: what build/wasm/web holds (the
# install component `web`) and nothing else, in one folder of that name.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-web)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};web;/")
