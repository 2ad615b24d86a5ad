# Cross-builds the program for s390x Linux (big-endian) with Debian's
# g++-s390x-linux-gnu, and runs what it builds (its tests too) under
# qemu-user's qemu-s390x.
#   cmake -S . -B build-s390x --toolchain cmake/toolchains/s390x-linux-gnu.cmake
set(symbols_cross_triple s390x-linux-gnu)
set(symbols_cross_qemu qemu-s390x)
set(symbols_cross_deb_architecture s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
