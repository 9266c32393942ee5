# What every Linux cross build shares; the toolchain file that includes this
# sets CMAKE_SYSTEM_PROCESSOR, the GNU triple and the qemu-user program.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${POTENCIA_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${POTENCIA_CROSS_TRIPLE}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${POTENCIA_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Test programs static too, so that the emulator needs no copy of the
# target's libraries.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_CROSSCOMPILING_EMULATOR ${POTENCIA_CROSS_EMULATOR})
