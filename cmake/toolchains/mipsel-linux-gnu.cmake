# Cross-builds the program for 32-bit little-endian MIPS Linux (mipsel) with
# Debian's g++-mipsel-linux-gnu, and runs what it builds (its tests too)
# under qemu-user's qemu-mipsel.
#   cmake -S . -B build-mipsel --toolchain cmake/toolchains/mipsel-linux-gnu.cmake
set(symbols_cross_triple mipsel-linux-gnu)
set(symbols_cross_qemu qemu-mipsel)
set(symbols_cross_deb_architecture mipsel)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
