# The manual pages of protkit, of each of its subcommands (protkit-sasa(1),
# ...) and of the four file tools, made at build time from the built
# programs' --help texts by help_pages.cmake, which also writes the pages of
# the manual's command-line reference (docs/cli in the build tree). The
# pages are installed gzip-compressed.
option(PROTKIT_MAN_PAGES "Make and install the manual pages" ON)
if(PROTKIT_MAN_PAGES AND NOT CMAKE_CROSSCOMPILING)
  set(protkit_tools blockpick blockcleave modelcleave textflip)
  string(JOIN "|" protkit_tool_list ${protkit_tools})
  set(man_stamp ${PROJECT_BINARY_DIR}/man/pages.stamp)
  add_custom_command(OUTPUT ${man_stamp}
    # A sanitizer build's leak report at exit is no fault of a help text.
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            ${CMAKE_COMMAND} -DPROTKIT=$<TARGET_FILE:protkit> -DTOOL_DIR=$<TARGET_FILE_DIR:blockpick>
            -DTOOLS=${protkit_tool_list} -DMAN=${PROJECT_BINARY_DIR}/man/man1
            -DMD=${PROJECT_BINARY_DIR}/docs/cli -DVERSION=${PROJECT_VERSION} -DSTAMP=${man_stamp}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/help_pages.cmake
    DEPENDS protkit ${protkit_tools} ${CMAKE_CURRENT_SOURCE_DIR}/help_pages.cmake
    COMMENT "Writing the manual pages from the --help texts"
    VERBATIM)
  add_custom_target(protkit_man_pages ALL DEPENDS ${man_stamp})
  install(DIRECTORY ${PROJECT_BINARY_DIR}/man/man1/ DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT programs FILES_MATCHING PATTERN "*.1.gz")
endif()
