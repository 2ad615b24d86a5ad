# Cross-builds the program for 32-bit ARM Linux with hard-float calls (armhf)
# with Debian's g++-arm-linux-gnueabihf, and runs what it builds (its tests
# too) under qemu-user's qemu-arm.
#   cmake -S . -B build-armhf --toolchain cmake/toolchains/arm-linux-gnueabihf.cmake
set(symbols_cross_triple arm-linux-gnueabihf)
set(symbols_cross_qemu qemu-arm)
set(symbols_cross_deb_architecture armhf)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
