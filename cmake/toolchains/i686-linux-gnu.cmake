# Cross-builds the program for 32-bit x86 Linux (i386) with Debian's
# g++-i686-linux-gnu. An x86-64 Linux runs its programs itself: what it builds
# (its tests too) runs with no emulator, and needs no i386 package installed.
#   cmake -S . -B build-i386 --toolchain cmake/toolchains/i686-linux-gnu.cmake
set(symbols_cross_triple i686-linux-gnu)
set(symbols_cross_loader ld-linux.so.2)
set(symbols_cross_deb_architecture i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
