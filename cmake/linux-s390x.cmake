# Linux on s390x, big-endian and 64-bit: tests run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(POTENCIA_CROSS_TRIPLE s390x-linux-gnu)
set(POTENCIA_CROSS_EMULATOR qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
