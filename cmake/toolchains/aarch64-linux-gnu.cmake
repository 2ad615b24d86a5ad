# Cross-builds the program for aarch64 Linux with Debian's
# g++-aarch64-linux-gnu, and runs what it builds (its tests too) under
# qemu-user's qemu-aarch64.
#   cmake -S . -B build-aarch64 --toolchain cmake/toolchains/aarch64-linux-gnu.cmake
set(symbols_cross_triple aarch64-linux-gnu)
set(symbols_cross_qemu qemu-aarch64)
set(symbols_cross_deb_architecture arm64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
