# Linux on 32-bit ARM (armhf), with no 128-bit integer type: tests run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(POTENCIA_CROSS_TRIPLE arm-linux-gnueabihf)
set(POTENCIA_CROSS_EMULATOR qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
