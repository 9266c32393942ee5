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
# The compiler finds wasi-libc, libc++ and wasm-ld (lld-14) by itself;
# Debian installs the libraries under the triple.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions")
find_program(POTENCIA_NODE node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${POTENCIA_NODE} --no-warnings ${CMAKE_CURRENT_LIST_DIR}/../tools/run_wasi.mjs)
