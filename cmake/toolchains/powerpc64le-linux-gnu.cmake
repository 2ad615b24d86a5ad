# Cross-builds the program for 64-bit little-endian POWER Linux (ppc64el) with Debian's
# g++-powerpc64le-linux-gnu; linux-cross.cmake's table gives the rest.
#   cmake -S . -B build-ppc64el --toolchain cmake/toolchains/powerpc64le-linux-gnu.cmake
set(symbols_cross_architecture ppc64el)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
