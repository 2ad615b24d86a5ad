# Builds as a POSIX system without Linux's extras (macOS, say) would: with
# __linux__ and SI_KERNEL hidden from every source, the program takes its
# paths for such a system, and the tests theirs, while still running here.
#   cmake -S . -B build-posix --toolchain cmake/without-linux-extras.cmake
set(CMAKE_C_FLAGS_INIT "-U__linux__ -U__linux -U__gnu_linux__")
set(CMAKE_CXX_FLAGS_INIT
    "-U__linux__ -U__linux -U__gnu_linux__ -include ${CMAKE_CURRENT_LIST_DIR}/without-linux-extras.h")
