# Cross-builds the program for 32-bit ARM Linux with soft-float calls (armel) with Debian's
# g++-arm-linux-gnueabi; linux-cross.cmake's table gives the rest.
#   cmake -S . -B build-armel --toolchain cmake/toolchains/arm-linux-gnueabi.cmake
set(symbols_cross_architecture armel)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
