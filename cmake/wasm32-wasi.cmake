# WebAssembly with WASI, from Debian's packages: clang-14 and lld-14,
# wasi-libc, libc++ and libc++abi for wasm32 and the compiler's built-ins.
# No exceptions and no threads. Tests run under Node's WASI through
# tools/run_wasi.mjs.
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(POTENCIA_WASI_TARGET wasm32-wasi)
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET ${POTENCIA_WASI_TARGET})
set(CMAKE_CXX_COMPILER_TARGET ${POTENCIA_WASI_TARGET})
# Debian installs wasi-libc's headers and libraries under a triple of its own.
set(CMAKE_FIND_ROOT_PATH /usr/include/wasm32-wasi /usr/lib/wasm32-wasi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions")
# The linker wants lld's WebAssembly driver beside the compiler.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld")
find_program(POTENCIA_NODE node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${POTENCIA_NODE} --no-warnings ${CMAKE_CURRENT_LIST_DIR}/../tools/run_wasi.mjs)
