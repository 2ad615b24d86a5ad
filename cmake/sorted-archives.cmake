# Run by cpack after it has made the .tar.gz or the .zip
# (CPACK_POST_BUILD_SCRIPTS): makes the archive again from the same staged
# tree, its members sorted by name. cpack lists a folder in the order the file
# system gives, which on another file system is another order.
# - .tar.gz: GNU tar, members owned by root, folders and files of modes 755
#   and 644 (or 755 where executable) whatever the umask, each member's time
#   SOURCE_DATE_EPOCH; gzip -n stores no name and no time.
# - .zip: the sorted list of files, each member's time SOURCE_DATE_EPOCH in
#   UTC (cmake/package-config.cmake sets both for this process and what it
#   starts).
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.tar\\.gz$")
    find_program(SYMBOLS_TAR tar REQUIRED)
    find_program(SYMBOLS_GZIP gzip REQUIRED)
    set(times)
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
      set(times --mtime=@$ENV{SOURCE_DATE_EPOCH})
    endif()
    execute_process(
      COMMAND ${SYMBOLS_TAR} --create --format=gnu --sort=name --owner=0 --group=0
        --numeric-owner --mode=u+rwX,go+rX,go-w ${times} --file=- ${CPACK_PACKAGE_FILE_NAME}
      COMMAND ${SYMBOLS_GZIP} -9n
      WORKING_DIRECTORY ${CPACK_TOPLEVEL_DIRECTORY}
      OUTPUT_FILE ${package}.sorted
      COMMAND_ERROR_IS_FATAL ANY)
  elseif(package MATCHES "\\.zip$")
    file(GLOB_RECURSE members LIST_DIRECTORIES false RELATIVE ${CPACK_TOPLEVEL_DIRECTORY}
      ${CPACK_TOPLEVEL_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}/*)
    list(SORT members)
    list(JOIN members "\n" listed)
    file(WRITE ${package}.members "${listed}\n")
    find_program(SYMBOLS_ZIP zip)
    if(SYMBOLS_ZIP)
      # Info-ZIP without its extra fields (-X: no owner, no second time), so
      # that nothing of the builder shows; a member's time is its file's, set
      # here to SOURCE_DATE_EPOCH.
      if(DEFINED ENV{SOURCE_DATE_EPOCH})
        foreach(member IN LISTS members)
          execute_process(COMMAND touch -d @$ENV{SOURCE_DATE_EPOCH}
            ${CPACK_TOPLEVEL_DIRECTORY}/${member} COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
      endif()
      execute_process(COMMAND ${SYMBOLS_ZIP} -q -X -D -9 ${package}.sorted -@
        INPUT_FILE ${package}.members
        WORKING_DIRECTORY ${CPACK_TOPLEVEL_DIRECTORY}
        COMMAND_ERROR_IS_FATAL ANY)
    else()
      # cmake's own archiver, which takes the times from SOURCE_DATE_EPOCH but
      # names the staged files' owner in each member.
      execute_process(
        COMMAND ${CMAKE_COMMAND} -E tar cf ${package}.sorted --format=zip
          --files-from=${package}.members
        WORKING_DIRECTORY ${CPACK_TOPLEVEL_DIRECTORY}
        COMMAND_ERROR_IS_FATAL ANY)
    endif()
    file(REMOVE ${package}.members)
  else()
    continue()
  endif()
  file(RENAME ${package}.sorted ${package})
endforeach()
