# Linux on aarch64, a processor without the x87: tests run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(POTENCIA_CROSS_TRIPLE aarch64-linux-gnu)
set(POTENCIA_CROSS_EMULATOR qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
