# Cross-builds the program for 32-bit little-endian MIPS Linux (mipsel) with Debian's
# g++-mipsel-linux-gnu; linux-cross.cmake's table gives the rest.
#   cmake -S . -B build-mipsel --toolchain cmake/toolchains/mipsel-linux-gnu.cmake
set(symbols_cross_architecture mipsel)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
