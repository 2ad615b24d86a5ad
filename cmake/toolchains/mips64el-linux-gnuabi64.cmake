# Cross-builds the program for 64-bit little-endian MIPS Linux (mips64el) with Debian's
# g++-mips64el-linux-gnuabi64; linux-cross.cmake's table gives the rest.
#   cmake -S . -B build-mips64el --toolchain cmake/toolchains/mips64el-linux-gnuabi64.cmake
set(symbols_cross_architecture mips64el)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
