# Finds GoogleTest for the test suite. Natively the installed library is
# used. A cross build has no library for its target, so GoogleTest is built
# from source, from POTENCIA_GOOGLETEST_SOURCE_DIR (Debian's package
# googletest puts it in /usr/src/googletest). Sets POTENCIA_HAVE_GOOGLETEST.
set(POTENCIA_GOOGLETEST_SOURCE_DIR "" CACHE PATH
    "GoogleTest sources for cross builds (default: /usr/src/googletest when present)")

set(POTENCIA_HAVE_GOOGLETEST FALSE)
# GoogleTest's death tests need std::mutex, which MinGW's win32 thread model
# lacks: that toolchain builds the shipped exe, the posix one the suite.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles("#include <mutex>\nstd::mutex m;\nint main() {}" POTENCIA_HAVE_STD_MUTEX)
# WASI has no threads, so no std::mutex, but no death tests either.
if(NOT POTENCIA_HAVE_STD_MUTEX AND NOT WASI)
  message(NOTICE "-- No std::mutex with this compiler: building the program without the GoogleTest suite "
                 "(under MinGW the preset windows-unit builds it with the posix thread model)")
elseif(CMAKE_CROSSCOMPILING OR POTENCIA_GOOGLETEST_SOURCE_DIR)
  set(source_dir "${POTENCIA_GOOGLETEST_SOURCE_DIR}")
  if(NOT source_dir AND EXISTS /usr/src/googletest/googletest/CMakeLists.txt)
    set(source_dir /usr/src/googletest)
  endif()
  if(source_dir)
    if(NOT EXISTS "${source_dir}/googletest/CMakeLists.txt")
      message(FATAL_ERROR "POTENCIA_GOOGLETEST_SOURCE_DIR is ${source_dir}, which holds no GoogleTest sources "
                          "(expected ${source_dir}/googletest/CMakeLists.txt). Point it at a GoogleTest source "
                          "tree, or configure with -DBUILD_TESTING=OFF.")
    endif()
    # Built as it comes, without the project's warning flags; it names its
    # targets GTest::gtest and GTest::gtest_main itself.
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    add_subdirectory("${source_dir}/googletest" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
    if(WASI)
      # No exceptions, no threads and no dup2: no thread safety and no capture of the
      # standard streams, in GoogleTest and in every test that includes it.
      target_compile_definitions(gtest PUBLIC GTEST_HAS_EXCEPTIONS=0 GTEST_HAS_PTHREAD=0 GTEST_HAS_STREAM_REDIRECTION=0)
      target_compile_options(gtest PRIVATE -fno-exceptions)
      target_compile_options(gtest_main PRIVATE -fno-exceptions)
    endif()
    set(POTENCIA_HAVE_GOOGLETEST TRUE)
  endif()
else()
  find_package(GTest QUIET)
  set(POTENCIA_HAVE_GOOGLETEST ${GTest_FOUND})
endif()
include(GoogleTest)

if(NOT POTENCIA_HAVE_GOOGLETEST AND (POTENCIA_HAVE_STD_MUTEX OR WASI))
  if(CMAKE_CROSSCOMPILING)
    set(hint "install Debian's googletest or set POTENCIA_GOOGLETEST_SOURCE_DIR")
  else()
    set(hint "install Debian's libgtest-dev")
  endif()
  message(NOTICE "-- GoogleTest not found: building the program without its tests (${hint}; "
                 "-DBUILD_TESTING=OFF silences this)")
endif()
