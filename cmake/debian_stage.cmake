# Runs in CPack (CPACK_PRE_BUILD_SCRIPTS of ProtkitDebian.cmake) once every
# component is staged in CPACK_TEMPORARY_DIRECTORY/<component>, before the
# packages are made from those folders.
#
# The component libraries holds the shared libraries and all a consumer
# builds against (so that `cmake --install --component libraries` gives a
# usable tree); Debian keeps the second part apart, in libprotkit-dev: the
# headers, the .so links, the static libraries, the CMake and pkg-config
# files move from the staged libraries to the staged development files.
# Every package then gets its copyright file (the MIT licence) and its
# changelog.Debian.gz in /usr/share/doc/<package>; the plain copy of the
# licence that cmake --install puts in share/doc/protkit is left out.
set(stage ${CPACK_TEMPORARY_DIRECTORY})
set(prefix ${CPACK_PACKAGING_INSTALL_PREFIX})

if(CPACK_PROTKIT_DEVELOPMENT_FROM)
  set(from ${stage}/${CPACK_PROTKIT_DEVELOPMENT_FROM}${prefix})
  set(to ${stage}/development${prefix})
  set(moved "")
  foreach(dir ${CPACK_PROTKIT_INCLUDEDIR} ${CPACK_PROTKIT_LIBDIR}/cmake ${CPACK_PROTKIT_LIBDIR}/pkgconfig)
    if(EXISTS ${from}/${dir})
      list(APPEND moved ${dir})
    endif()
  endforeach()
  file(GLOB links RELATIVE ${from} ${from}/${CPACK_PROTKIT_LIBDIR}/*.so ${from}/${CPACK_PROTKIT_LIBDIR}/*.a)
  foreach(path ${moved} ${links})
    get_filename_component(parent ${to}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(RENAME ${from}/${path} ${to}/${path})
  endforeach()
  if(NOT moved)
    message(FATAL_ERROR "debian_stage.cmake: no headers, CMake or pkg-config files staged in ${from}")
  endif()
endif()

foreach(component ${CPACK_COMPONENTS_ALL})
  string(TOUPPER ${component} upper)
  set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  set(root ${stage}/${component}${prefix})
  file(REMOVE ${root}/${CPACK_PROTKIT_DOCDIR}/LICENSE)
  if(IS_DIRECTORY ${root}/${CPACK_PROTKIT_DOCDIR})
    file(GLOB left ${root}/${CPACK_PROTKIT_DOCDIR}/*)
    if(NOT left)
      file(REMOVE_RECURSE ${root}/${CPACK_PROTKIT_DOCDIR})
    endif()
  endif()
  set(doc ${root}/share/doc/${package})
  file(MAKE_DIRECTORY ${doc})
  file(COPY_FILE ${CPACK_PROTKIT_DOCS}/copyright ${doc}/copyright)
  # -n: no name or time stamp inside, so the same changelog gives the same bytes.
  execute_process(COMMAND gzip -9nc ${CPACK_PROTKIT_DOCS}/changelog OUTPUT_FILE ${doc}/changelog.Debian.gz
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "debian_stage.cmake: gzip failed (${rc}) on ${CPACK_PROTKIT_DOCS}/changelog")
  endif()
  file(CHMOD ${doc}/copyright ${doc}/changelog.Debian.gz PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
