# Cross-builds the program for 64-bit ARM Linux (arm64) with Debian's
# g++-aarch64-linux-gnu; linux-cross.cmake's table gives the rest.
#   cmake -S . -B build-arm64 --toolchain cmake/toolchains/aarch64-linux-gnu.cmake
set(symbols_cross_architecture arm64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
