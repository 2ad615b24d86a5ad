# Cross-builds the program for 32-bit x86 Linux (i386) with Debian's
# g++-i686-linux-gnu; an x86-64 Linux runs its programs itself, with no
# emulator and no i386 package installed. linux-cross.cmake's table gives the
# rest.
#   cmake -S . -B build-i386 --toolchain cmake/toolchains/i686-linux-gnu.cmake
set(symbols_cross_architecture i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
