# Cross-builds the program for s390x Linux with Debian's g++-s390x-linux-gnu,
# and runs what it builds (its tests too) under qemu-user's qemu-s390x.
#   cmake -S . -B build-s390x --toolchain cmake/s390x-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)

set(CMAKE_C_COMPILER s390x-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++)

set(CMAKE_FIND_ROOT_PATH /usr/s390x-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests, and the discovery of their names, run under the emulator, which finds
# the target's C library (for a program that is not static) under -L.
find_program(SYMBOLS_QEMU qemu-s390x NO_CMAKE_FIND_ROOT_PATH)
if(SYMBOLS_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SYMBOLS_QEMU} -L /usr/s390x-linux-gnu)
endif()

# The .deb is for the target, not for the machine that builds it.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE s390x)
