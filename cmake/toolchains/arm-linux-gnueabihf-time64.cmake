# Cross-builds the program for armhf as Debian builds it since trixie: with
# 64-bit time_t and file offsets, so that clock_gettime, setitimer and the
# other calls that take a time are their 64-bit forms.
#   cmake -S . -B build-armhf-time64 --toolchain cmake/toolchains/arm-linux-gnueabihf-time64.cmake
set(symbols_cross_time_bits 64)
include(${CMAKE_CURRENT_LIST_DIR}/arm-linux-gnueabihf.cmake)
