# Cross-builds the program for 64-bit little-endian MIPS Linux (mips64el)
# with Debian's g++-mips64el-linux-gnuabi64, and runs what it builds (its
# tests too) under qemu-user's qemu-mips64el.
#   cmake -S . -B build-mips64el --toolchain cmake/toolchains/mips64el-linux-gnuabi64.cmake
set(symbols_cross_triple mips64el-linux-gnuabi64)
set(symbols_cross_qemu qemu-mips64el)
set(symbols_cross_deb_architecture mips64el)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
