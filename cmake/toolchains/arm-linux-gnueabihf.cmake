# Cross-builds the program for 32-bit ARM Linux with hard-float calls (armhf) with Debian's
# g++-arm-linux-gnueabihf; linux-cross.cmake's table gives the rest.
#   cmake -S . -B build-armhf --toolchain cmake/toolchains/arm-linux-gnueabihf.cmake
set(symbols_cross_architecture armhf)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
