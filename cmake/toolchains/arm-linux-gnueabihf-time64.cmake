# Cross-builds the program for armhf as Debian builds it since trixie: with
# 64-bit time_t and file offsets, so that clock_gettime, setitimer and the
# other calls that take a time are their 64-bit forms.
#   cmake -S . -B build-armhf-time64 --toolchain cmake/toolchains/arm-linux-gnueabihf-time64.cmake
include(${CMAKE_CURRENT_LIST_DIR}/arm-linux-gnueabihf.cmake)
set(CMAKE_C_FLAGS_INIT "-D_TIME_BITS=64 -D_FILE_OFFSET_BITS=64")
set(CMAKE_CXX_FLAGS_INIT "-D_TIME_BITS=64 -D_FILE_OFFSET_BITS=64")
set(SYMBOLS_CROSS_TIME_BITS 64 CACHE INTERNAL "time_t's bits, where the target sets them")
