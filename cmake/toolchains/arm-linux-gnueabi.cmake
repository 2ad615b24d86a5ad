# Cross-builds the program for 32-bit ARM Linux with soft-float calls (armel)
# with Debian's g++-arm-linux-gnueabi, and runs what it builds (its tests too)
# under qemu-user's qemu-arm.
#   cmake -S . -B build-armel --toolchain cmake/toolchains/arm-linux-gnueabi.cmake
set(symbols_cross_triple arm-linux-gnueabi)
set(symbols_cross_qemu qemu-arm)
set(symbols_cross_deb_architecture armel)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
