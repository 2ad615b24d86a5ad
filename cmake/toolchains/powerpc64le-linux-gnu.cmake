# Cross-builds the program for 64-bit little-endian POWER Linux (ppc64el)
# with Debian's g++-powerpc64le-linux-gnu, and runs what it builds (its
# tests too) under qemu-user's qemu-ppc64le.
#   cmake -S . -B build-ppc64el --toolchain cmake/toolchains/powerpc64le-linux-gnu.cmake
set(symbols_cross_triple powerpc64le-linux-gnu)
set(symbols_cross_qemu qemu-ppc64le)
set(symbols_cross_deb_architecture ppc64el)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
