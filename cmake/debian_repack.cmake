# Runs in CPack (CPACK_POST_BUILD_SCRIPTS of ProtkitDebian.cmake) once the
# packages are made. CPack writes a postinst and a postrm that call ldconfig
# into a package with shared libraries in /usr/lib; Debian does that with
# the ldconfig trigger instead, which the package of the libraries declares
# (debian/triggers). The package is unpacked with dpkg-deb, its two scripts
# are taken out when they do nothing else, and it is packed again.
foreach(deb ${CPACK_PACKAGE_FILES})
  get_filename_component(name ${deb} NAME)
  if(NOT name MATCHES "^${CPACK_DEBIAN_LIBRARIES_PACKAGE_NAME}_.*\\.deb$")
    continue()
  endif()
  set(tree ${CPACK_TOPLEVEL_DIRECTORY}/repack)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND dpkg-deb -R ${deb} ${tree} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "debian_repack.cmake: dpkg-deb -R ${deb} failed (${rc})")
  endif()
  foreach(script postinst postrm)
    if(EXISTS ${tree}/DEBIAN/${script})
      file(STRINGS ${tree}/DEBIAN/${script} lines)
      list(FILTER lines EXCLUDE REGEX "^[ \t]*(#.*|set -e|if \\[ \"\\$1\" = \"(configure|remove)\" \\]; then|ldconfig|fi)?[ \t]*$")
      if(lines)
        message(FATAL_ERROR "debian_repack.cmake: ${script} of ${name} does more than call ldconfig: ${lines}")
      endif()
      file(REMOVE ${tree}/DEBIAN/${script})
    endif()
  endforeach()
  execute_process(COMMAND dpkg-deb --root-owner-group -b ${tree} ${deb} RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "debian_repack.cmake: dpkg-deb -b ${deb} failed (${rc})")
  endif()
  file(REMOVE_RECURSE ${tree})
endforeach()
