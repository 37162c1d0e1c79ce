# Runs as a script: makes the Debian package of the build with CPack,
# checks what it holds and what it declares it needs, unpacks it with
# dpkg-deb -x and runs the unpacked protkit with an empty environment.
#
#   -DBUILD_DIR -DWORK_DIR -DSOURCE_DIR -DLIBDIR -DPROTKIT=<built protkit> -DSAMPLE
include(${CMAKE_CURRENT_LIST_DIR}/package_checks.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND cpack --config ${BUILD_DIR}/CPackConfig.cmake -G DEB -B ${WORK_DIR}
                WORKING_DIRECTORY ${BUILD_DIR} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(GLOB deb ${WORK_DIR}/protkit_*.deb)
if(NOT rc EQUAL 0 OR NOT deb)
  message(FATAL_ERROR "cpack -G DEB failed (${rc}):\n${out}\n${err}")
endif()

# (The protkit program loads LAPACK and parasail only when it calls them;
# the libraries link them, so dpkg-shlibdeps still finds both.)
run(dpkg-deb --field ${deb} Depends)
foreach(needed liblapack3 libparasail8 libstdc\\+\\+6)
  if(NOT run_output MATCHES "(^|[ ,])${needed}")
    message(FATAL_ERROR "${deb} does not depend on ${needed}: Depends: ${run_output}")
  endif()
endforeach()

# The protkit program loads cairo only for its plots, so dpkg-shlibdeps cannot see it.
run(dpkg-deb --field ${deb} Recommends)
if(NOT run_output MATCHES "(^|[ ,])libcairo2([ ,\n]|$)")
  message(FATAL_ERROR "${deb} does not recommend libcairo2: Recommends: ${run_output}")
endif()

run(dpkg-deb --contents ${deb})
foreach(file bin/protkit bin/blockpick include/protkit/structfile.h
             ${LIBDIR}/libprotkit_structfile.so.0 ${LIBDIR}/libprotkit_numeric.so
             ${LIBDIR}/cmake/protkit/protkitConfig.cmake ${LIBDIR}/pkgconfig/protkit_superpose.pc
             share/man/man1/protkit.1 share/man/man1/protkit-sasa.1 share/man/man1/textflip.1)
  string(REPLACE "+" "\\+" pattern "${file}")
  if(NOT run_output MATCHES " \\./usr/${pattern}( |\n)")
    message(FATAL_ERROR "${deb} lacks /usr/${file}; it holds:\n${run_output}")
  endif()
endforeach()

set(root ${WORK_DIR}/unpacked)
run(dpkg-deb -x ${deb} ${root})
same_run("unpacked protkit --version" ${WORK_DIR}/built ${WORK_DIR}/unpacked-run ""
         "${PROTKIT} --version" "${root}/usr/bin/protkit --version")
same_run("unpacked protkit info" ${WORK_DIR}/built ${WORK_DIR}/unpacked-run ""
         "${PROTKIT} info ${SAMPLE}" "${root}/usr/bin/protkit info ${SAMPLE}")
