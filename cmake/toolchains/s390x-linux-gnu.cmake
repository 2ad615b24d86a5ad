# Cross-builds the program for s390x Linux (big-endian) with Debian's
# g++-s390x-linux-gnu; linux-cross.cmake's table gives the rest.
#   cmake -S . -B build-s390x --toolchain cmake/toolchains/s390x-linux-gnu.cmake
set(symbols_cross_architecture s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
