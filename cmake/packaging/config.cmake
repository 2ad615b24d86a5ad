# Read by cpack before it makes each package (CPACK_PROJECT_CONFIG_FILE).

# Every package holds the same bytes from every build of a commit: each
# member's time is SOURCE_DATE_EPOCH, the convention for a build's time,
# and with none set, the time of the commit the sources are at.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C ${CPACK_SYMBOLS_SOURCE_DIR} log -1 --format=%ct
    OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE git_status ERROR_QUIET)
  if(git_status EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
  else()
    message(WARNING "No SOURCE_DATE_EPOCH and no git history: "
      "the packages carry the time they are made")
  endif()
endif()

# A zip member's time is written in local time: the packages are made in UTC,
# so that the time zone of the build does not show in them.
set(ENV{TZ} UTC)

# cpack installs each component on its own, so that it writes its lists of
# what it installed as install_manifest_COMPONENT.txt, never over the
# install_manifest.txt of a `cmake --install` (perhaps run as root) in the
# same build folder.
if(CPACK_GENERATOR STREQUAL "DEB")
  # One package of the program and Debian's papers; the plain licence file
  # stays out, as Debian's copyright file holds it.
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENTS_ALL program debian)
else()
  # The archives: the program and the licence, without Debian's papers, as
  # one tree.
  list(GET CPACK_INSTALL_CMAKE_PROJECTS 0 build)
  set(CPACK_INSTALL_CMAKE_PROJECTS ${build} symbols program / ${build} symbols licence /)
endif()
