# Run by cpack once it has made a package (CPACK_POST_BUILD_SCRIPTS): makes it
# again from the tree cpack staged, with the tool that writes the same bytes
# from every build of a commit. cpack would list each folder in the order the
# file system gives, which differs from one file system to another, and
# write the builder as the owner and the modes the umask gives. Each remade
# package has its members sorted by name, owned by root, their times
# SOURCE_DATE_EPOCH (config.cmake sets it, and TZ=UTC, for this process and
# what it starts), and modes that the install set (files 644, programs and
# folders 755) whatever the umask.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.deb$")
    # dpkg-deb writes its own members (debian-binary, control.tar, data.tar)
    # with fixed modes, owners and times. cpack stages the one package of all
    # components in ALL_COMPONENTS_IN_ONE, with its control file and
    # md5sums beside the tree.
    set(staged ${CPACK_TEMPORARY_DIRECTORY}/ALL_COMPONENTS_IN_ONE)
    set(root ${CPACK_TEMPORARY_DIRECTORY}/dpkg-deb-root)
    file(REMOVE_RECURSE ${root})
    file(MAKE_DIRECTORY ${root}/DEBIAN)
    file(CHMOD ${root} ${root}/DEBIAN DIRECTORY_PERMISSIONS
      OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    file(COPY ${staged}/control ${staged}/md5sums DESTINATION ${root}/DEBIAN)
    file(RENAME ${staged}/usr ${root}/usr)
    execute_process(COMMAND dpkg-deb --root-owner-group --build ${root} ${package}
      OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    continue()
  endif()

  # The .tar.gz and the .zip, from the tree cpack staged for them.
  if(package MATCHES "\\.tar\\.gz$")
    # GNU tar, modes 755 and 644 (or 755 where executable); gzip -n stores no
    # name and no time.
    set(times)
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
      set(times --mtime=@$ENV{SOURCE_DATE_EPOCH})
    endif()
    execute_process(
      COMMAND tar --create --format=gnu --sort=name --owner=0 --group=0 --numeric-owner
        --mode=u+rwX,go+rX,go-w ${times} --file=- ${CPACK_PACKAGE_FILE_NAME}
      COMMAND gzip -9n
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
      # Info-ZIP without its extra fields (-X: no owner, no second time); a
      # member's time is its file's.
      if(DEFINED ENV{SOURCE_DATE_EPOCH})
        foreach(member IN LISTS members)
          execute_process(COMMAND touch -d @$ENV{SOURCE_DATE_EPOCH}
            ${CPACK_TOPLEVEL_DIRECTORY}/${member} COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
      endif()
      execute_process(COMMAND ${SYMBOLS_ZIP} -q -X -D -9 ${package}.sorted -@
        INPUT_FILE ${package}.members WORKING_DIRECTORY ${CPACK_TOPLEVEL_DIRECTORY}
        COMMAND_ERROR_IS_FATAL ANY)
    else()
      # Without Info-ZIP, cmake's own archiver, which takes the times from
      # SOURCE_DATE_EPOCH but names the staged files' owner in each member.
      execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${package}.sorted --format=zip
        --files-from=${package}.members WORKING_DIRECTORY ${CPACK_TOPLEVEL_DIRECTORY}
        COMMAND_ERROR_IS_FATAL ANY)
    endif()
    file(REMOVE ${package}.members)
  else()
    continue()
  endif()
  file(RENAME ${package}.sorted ${package})
endforeach()
