# Cross-builds the program for 64-bit RISC-V Linux (riscv64) with Debian's
# g++-riscv64-linux-gnu; linux-cross.cmake's table gives the rest.
#   cmake -S . -B build-riscv64 --toolchain cmake/toolchains/riscv64-linux-gnu.cmake
set(symbols_cross_architecture riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
