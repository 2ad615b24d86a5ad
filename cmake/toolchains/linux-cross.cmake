# What the cross toolchain files share: Debian's cross compiler for the GNU
# triple `symbols_cross_triple`, its target's files under /usr/<triple>, and
# qemu-user's emulator `symbols_cross_qemu`, which runs what the build makes
# (its tests too), or, where the build machine runs it itself, the cross
# tree's loader `symbols_cross_loader`. The .deb
# is named for the target's Debian architecture,
# `symbols_cross_deb_architecture`. Each target's file sets these and
# includes this one.
foreach(setting symbols_cross_triple symbols_cross_deb_architecture)
  if(NOT ${setting})
    message(FATAL_ERROR "${CMAKE_CURRENT_LIST_FILE}: ${setting} is not set: "
      "use a target's toolchain file, such as arm-linux-gnueabihf.cmake, not this one")
  endif()
endforeach()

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

if(symbols_cross_loader)
  # The build machine runs the target's programs itself (i386's on x86-64),
  # though the target's libraries are installed only in the cross tree: a
  # program that is not static is started by the cross tree's own loader,
  # and finds its libraries there.
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,--dynamic-linker=/usr/${symbols_cross_triple}/lib/${symbols_cross_loader} -Wl,-rpath,/usr/${symbols_cross_triple}/lib")
elseif(symbols_cross_qemu)
  # Tests, and the discovery of their names, run under the emulator, which
  # finds the target's C library (for a program that is not static) under -L.
  find_program(SYMBOLS_QEMU ${symbols_cross_qemu} NO_CMAKE_FIND_ROOT_PATH)
  if(SYMBOLS_QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${SYMBOLS_QEMU} -L /usr/${symbols_cross_triple})
  endif()
else()
  message(FATAL_ERROR "${CMAKE_CURRENT_LIST_FILE}: set symbols_cross_qemu, the emulator that "
    "runs the target's programs, or symbols_cross_loader where this machine runs them itself")
endif()

# The .deb is for the target, not for the machine that builds it.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${symbols_cross_deb_architecture})
