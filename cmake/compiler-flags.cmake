# Compile and link flags, chosen by compiler: MSVC's own, or those g++ and
# clang++ (mingw-w64's too) share. The program's own sources also get
# symbols_program_options and symbols_program_definitions: the strictest
# warnings (GoogleTest and the tests are not written for them), and no
# exceptions, as the program throws none.
include(CheckCXXSourceCompiles)

if(MSVC)
  add_compile_options(/W4 /permissive-)
  # The C and C++ runtimes linked into each program, so that it runs with no
  # DLL beside it.
  set(CMAKE_MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
  set(symbols_program_options /EHs-c-)
  set(symbols_program_definitions _HAS_EXCEPTIONS=0)
else()
  add_compile_options(-Wall -Wextra -Wpedantic)
  set(symbols_program_options
    -Wconversion -Wsign-conversion -Wshadow -Wold-style-cast -fno-exceptions)
  set(symbols_program_definitions "")
endif()

if(SYMBOLS_TESTS)
  # In a build that is tested, the C++ library checks every index and range:
  # libstdc++ with _GLIBCXX_ASSERTIONS; libc++, which ignores that, with its
  # own switch, which its versions name differently (its version numbers run
  # 14000, 15000, 16000, 170000, 180000).
  check_cxx_source_compiles("#include <version>
    #ifndef _LIBCPP_VERSION
    #error not libc++
    #endif
    int main() {}" SYMBOLS_LIBCXX)
  if(NOT SYMBOLS_LIBCXX)
    add_compile_definitions(_GLIBCXX_ASSERTIONS)
  else()
    foreach(version 180000 15000)
      check_cxx_source_compiles("#include <version>
        #if _LIBCPP_VERSION < ${version}
        #error older
        #endif
        int main() {}" SYMBOLS_LIBCXX_FROM_${version})
    endforeach()
    if(SYMBOLS_LIBCXX_FROM_180000)
      add_compile_definitions(_LIBCPP_HARDENING_MODE=_LIBCPP_HARDENING_MODE_EXTENSIVE)
    elseif(SYMBOLS_LIBCXX_FROM_15000)
      add_compile_definitions(_LIBCPP_ENABLE_ASSERTIONS=1)
    else()
      # libc++ 14: its basic assertions, without the debug mode's iterator checks.
      add_compile_definitions(_LIBCPP_DEBUG=0)
    endif()
  endif()
endif()

# A static program starts fastest (no shared C++ runtime to load) and needs no
# DLL beside it on Windows; but some systems (macOS) cannot link one. A test
# link says which this is.
if(MSVC)
  set(SYMBOLS_STATIC_LINKS OFF)
else()
  set(CMAKE_REQUIRED_LINK_OPTIONS -static)
  check_cxx_source_compiles("#include <cstdio>
    int main() { return std::puts(\"\") < 0; }" SYMBOLS_STATIC_LINKS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
endif()
if(SYMBOLS_STATIC_LINKS AND WIN32)
  # Every .exe, the tests' too, runs with no DLL of the compiler's beside it.
  add_link_options(-static)
endif()

# Links `target` statically where a static program links, else as the platform
# links, and says which in one line.
function(symbols_link_statically target)
  if(MSVC)
    message(STATUS "${target}: the C++ runtime linked in (${CMAKE_MSVC_RUNTIME_LIBRARY})")
  elseif(SYMBOLS_STATIC_LINKS)
    target_link_options(${target} PRIVATE -static)
    # A test starts it with no descriptor left to open, which a dynamic loader cannot.
    set_property(TARGET ${target} PROPERTY SYMBOLS_LINKED_STATICALLY ON)
    message(STATUS "${target}: linked statically")
  else()
    message(STATUS "${target}: no static program links here: linked as the platform links")
  endif()
endfunction()
