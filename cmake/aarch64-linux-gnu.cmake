# Cross-builds the program for aarch64 Linux with Debian's g++-aarch64-linux-gnu,
# and runs what it builds (its tests too) under qemu-user's qemu-aarch64.
#   cmake -S . -B build-aarch64 --toolchain cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests, and the discovery of their names, run under the emulator, which finds
# the target's C library (for a program that is not static) under -L.
find_program(SYMBOLS_QEMU qemu-aarch64 NO_CMAKE_FIND_ROOT_PATH)
if(SYMBOLS_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SYMBOLS_QEMU} -L /usr/aarch64-linux-gnu)
endif()

# The .deb is for the target, not for the machine that builds it.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
