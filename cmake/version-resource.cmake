# The Windows program's version resource (cmake/version.rc.in), compiled by the
# resource compiler of the toolchain (windres with mingw-w64) into symbols.exe.
if(NOT WIN32)
  return()
endif()
enable_language(RC)
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.rc.in ${CMAKE_CURRENT_BINARY_DIR}/version.rc @ONLY)
target_sources(symbols PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/version.rc)
