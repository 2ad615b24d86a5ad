# Builds with clang++ and LLVM's C++ library, libc++ (Debian's libc++-dev and
# libc++abi-dev), in place of libstdc++.
#   cmake -S . -B build-libc++ --toolchain cmake/clang-libc++.cmake
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
# Compiling and linking both: clang++ links with the flags it compiles with.
set(CMAKE_CXX_FLAGS_INIT -stdlib=libc++)
