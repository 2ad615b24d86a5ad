# What the cross toolchain files share: Debian's cross compiler for the
# processor `symbols_cross_processor` (its GNU triple's first part), its
# target's files under /usr/<triple>, and qemu-user's emulator for it, which
# runs what the build makes (its tests too). The .deb is named for the
# target's Debian architecture, `symbols_cross_deb_architecture`.
set(symbols_cross_triple ${symbols_cross_processor}-linux-gnu)

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${symbols_cross_processor})

set(CMAKE_C_COMPILER ${symbols_cross_triple}-gcc)
set(CMAKE_CXX_COMPILER ${symbols_cross_triple}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${symbols_cross_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests, and the discovery of their names, run under the emulator, which finds
# the target's C library (for a program that is not static) under -L.
find_program(SYMBOLS_QEMU qemu-${symbols_cross_processor} NO_CMAKE_FIND_ROOT_PATH)
if(SYMBOLS_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SYMBOLS_QEMU} -L /usr/${symbols_cross_triple})
endif()

# The .deb is for the target, not for the machine that builds it.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${symbols_cross_deb_architecture})
