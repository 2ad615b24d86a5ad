# The same bytes from every build of a commit, and the program hardened as
# Debian builds its packages. For GCC and Clang (mingw-w64's GCC among them);
# each flag only where the compiler and linker of the target take it.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)

if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  return()
endif()

# A flag counts as supported only if it draws no warning either: a warning
# would break the builds that treat warnings as errors. An argument may hold
# flags that only go together, separated by spaces. KIND is COMPILE, LINK, or
# COMPILE_AND_LINK for a flag that both steps need (it is added to both only
# where both take it). Each flag is reported in one line.
function(symbols_add_supported_flags kind)
  foreach(group IN LISTS ARGN)
    separate_arguments(flag UNIX_COMMAND "${group}")
    string(MAKE_C_IDENTIFIER "SYMBOLS_HAS${group}" known)
    set(CMAKE_REQUIRED_QUIET ON)
    set(supported ON)
    if(kind MATCHES "COMPILE")
      set(CMAKE_REQUIRED_FLAGS -Werror)
      check_cxx_compiler_flag("${group}" ${known})
      set(supported ${${known}})
    endif()
    if(supported AND kind MATCHES "LINK")
      set(CMAKE_REQUIRED_LINK_OPTIONS -Werror)
      check_linker_flag(CXX "${group}" ${known}_LINK)
      set(supported ${${known}_LINK})
    endif()
    if(supported AND kind MATCHES "COMPILE")
      add_compile_options(${flag})
    endif()
    if(supported AND kind MATCHES "LINK")
      add_link_options(${flag})
    endif()
    if(supported)
      message(STATUS "${group}: on")
    else()
      message(STATUS "${group}: not supported here")
    endif()
  endforeach()
endfunction()

# Reproducible: no build folder's path in the objects (debug information,
# __FILE__ in assertions), so that a build in another folder, of another
# depth, gives the same bytes. GCC tries the last map first, so the build
# folder, which may lie inside the sources, comes last.
symbols_add_supported_flags(COMPILE
  -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
  -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)

# Hardened as Debian's defaults: a canary in every function with an array or a
# local whose address is taken; stack growth touched page by page; branch
# targets marked for the CPU's control-flow checks (x86's CET, arm64's BTI
# and PAC); format strings checked.
# On the static program -z now (nothing to bind), CET (Debian's start files
# lack its mark) and stack-clash protection (no frame passes a page) do nothing.
set(symbols_hardening
  -fcf-protection
  -mbranch-protection=standard
  "-Wformat -Werror=format-security")
# Windows probes every page of a large frame itself (___chkstk_ms), and
# mingw-w64's GCC 12 fails with an internal error on some functions
# (seh_emit_stackalloc) when asked to do it too.
if(NOT WIN32)
  list(APPEND symbols_hardening -fstack-clash-protection)
endif()
# The stack protector's run-time support (libssp on mingw-w64) is linked in by
# the compiler driver when it links with the flag too.
symbols_add_supported_flags(COMPILE_AND_LINK -fstack-protector-strong)
symbols_add_supported_flags(COMPILE ${symbols_hardening})

# Checked copies of the string and memory functions, where the compiler can see
# the sizes: only when optimising, as the headers need it. The sanitizers do
# those checks themselves, and better.
if(NOT symbols_sanitized)
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()

if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
  # The relocated data read-only before main(), every symbol bound at start.
  symbols_add_supported_flags(LINK LINKER:-z,relro LINKER:-z,now)
elseif(WIN32)
  # Loaded at a random address, anywhere in the 64-bit space, with its data
  # not executable; and no link time in the file's header, which would change
  # the bytes of every build.
  symbols_add_supported_flags(LINK LINKER:--dynamicbase LINKER:--high-entropy-va
    LINKER:--nxcompat LINKER:--no-insert-timestamp)
endif()
