# What the cross toolchain files share. Each target's file sets one fact, its
# Debian architecture `symbols_cross_architecture`, and includes this one; the
# table below gives the rest, beside which CI checks the built program:
# - the GNU triple of Debian's cross compiler, whose target's files are under
#   /usr/<triple>;
# - how the build machine runs the target's programs (its tests too):
#   qemu-user's emulator, or where it runs them itself (i386's on x86-64), the
#   cross tree's loader;
# - readelf's "Machine, Flags" for the program, as an extended regular
#   expression (the float ABI among the flags).
# The word size and byte order CI takes from dpkg-architecture. A target's
# file may also ask for 64-bit time_t (below).
set(symbols_cross_targets
  # architecture  triple                  runs under     ELF machine
  arm64           aarch64-linux-gnu       qemu-aarch64   "AArch64"
  armel           arm-linux-gnueabi       qemu-arm       "ARM, .*soft-float ABI"
  armhf           arm-linux-gnueabihf     qemu-arm       "ARM, .*hard-float ABI"
  i386            i686-linux-gnu          ld-linux.so.2  "Intel 80386"
  mips64el        mips64el-linux-gnuabi64 qemu-mips64el  "MIPS"
  mipsel          mipsel-linux-gnu        qemu-mipsel    "MIPS"
  ppc64el         powerpc64le-linux-gnu   qemu-ppc64le   "PowerPC64"
  riscv64         riscv64-linux-gnu       qemu-riscv64   "RISC-V"
  s390x           s390x-linux-gnu         qemu-s390x     "IBM S/390")
# The row of this target; its fields after the architecture.
list(FIND symbols_cross_targets "${symbols_cross_architecture}" symbols_cross_at)
math(EXPR symbols_cross_field "${symbols_cross_at} % 4")
if(NOT symbols_cross_architecture OR symbols_cross_at EQUAL -1 OR NOT symbols_cross_field EQUAL 0)
  message(FATAL_ERROR "${CMAKE_CURRENT_LIST_FILE}: '${symbols_cross_architecture}' is no "
    "Debian architecture of its table: use a target's toolchain file, such as "
    "arm-linux-gnueabihf.cmake, not this one")
endif()
math(EXPR symbols_cross_at "${symbols_cross_at} + 1")
list(SUBLIST symbols_cross_targets ${symbols_cross_at} 3 symbols_cross_row)
list(GET symbols_cross_row 0 symbols_cross_triple)
list(GET symbols_cross_row 1 symbols_cross_runner)
list(GET symbols_cross_row 2 symbols_cross_machine)

set(CMAKE_SYSTEM_NAME Linux)
# The triple's first part: arm, i686, mips64el, powerpc64le, s390x...
string(REGEX REPLACE "-.*" "" CMAKE_SYSTEM_PROCESSOR ${symbols_cross_triple})

set(CMAKE_C_COMPILER ${symbols_cross_triple}-gcc)
set(CMAKE_CXX_COMPILER ${symbols_cross_triple}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${symbols_cross_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(symbols_cross_emulator "")
if(symbols_cross_runner MATCHES "^qemu-")
  # Tests, and the discovery of their names, run under the emulator, which
  # finds the target's C library (for a program that is not static) under -L.
  find_program(SYMBOLS_QEMU ${symbols_cross_runner} NO_CMAKE_FIND_ROOT_PATH)
  if(SYMBOLS_QEMU)
    set(symbols_cross_emulator ${SYMBOLS_QEMU} -L /usr/${symbols_cross_triple})
    set(CMAKE_CROSSCOMPILING_EMULATOR ${symbols_cross_emulator})
  endif()
else()
  # The build machine runs the target's programs itself, though the target's
  # libraries are installed only in the cross tree: a program that is not
  # static is started by the cross tree's own loader, and finds its libraries
  # there.
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,--dynamic-linker=/usr/${symbols_cross_triple}/lib/\
${symbols_cross_runner} -Wl,-rpath,/usr/${symbols_cross_triple}/lib")
endif()

# 64-bit time_t and file offsets on a 32-bit target, where its file asks for
# them (symbols_cross_time_bits 64), as Debian builds armel and armhf since
# trixie: the time calls are then their 64-bit forms.
if(symbols_cross_time_bits EQUAL 64)
  set(CMAKE_C_FLAGS_INIT "-D_TIME_BITS=64 -D_FILE_OFFSET_BITS=64")
  set(CMAKE_CXX_FLAGS_INIT "-D_TIME_BITS=64 -D_FILE_OFFSET_BITS=64")
endif()

# The .deb is for the target, not for the machine that builds it.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${symbols_cross_architecture})

# What this configure resolved, which CI checks the program against.
set(SYMBOLS_CROSS_ARCHITECTURE ${symbols_cross_architecture} CACHE INTERNAL "Debian architecture")
set(SYMBOLS_CROSS_TRIPLE ${symbols_cross_triple} CACHE INTERNAL "GNU triple")
set(SYMBOLS_CROSS_EMULATOR "${symbols_cross_emulator}" CACHE INTERNAL "Emulator command, or none")
set(SYMBOLS_CROSS_MACHINE "${symbols_cross_machine}" CACHE INTERNAL "readelf's Machine, Flags")
set(SYMBOLS_CROSS_TIME_BITS "${symbols_cross_time_bits}" CACHE INTERNAL "time_t's bits, if set")
