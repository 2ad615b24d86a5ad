# Cross-builds the program for 64-bit RISC-V Linux (riscv64) with Debian's
# g++-riscv64-linux-gnu, and runs what it builds (its tests too) under
# qemu-user's qemu-riscv64.
#   cmake -S . -B build-riscv64 --toolchain cmake/toolchains/riscv64-linux-gnu.cmake
set(symbols_cross_triple riscv64-linux-gnu)
set(symbols_cross_qemu qemu-riscv64)
set(symbols_cross_deb_architecture riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
