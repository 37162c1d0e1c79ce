# Runs as a script: makes the Debian packages of the build with CPack
# (libprotkit0, libprotkit-dev, protkit and, with the module, python3-protkit),
# checks what each holds and declares, installs them all with dpkg --root
# into a scratch root, runs every program and imports the module there with
# an empty environment, removes them again, and runs lintian (when it is
# installed) on them: no errors.
#
#   -DBUILD_DIR -DWORK_DIR -DSOURCE_DIR -DLIBDIR -DPROTKIT=<built protkit>
#   -DTOOL=<built blockpick> -DALIGNMENT -DSAMPLE [-DPYTHON=<interpreter of the module>]
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/package_checks.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND cpack --config ${BUILD_DIR}/CPackConfig.cmake -G DEB -B ${WORK_DIR}
                WORKING_DIRECTORY ${BUILD_DIR} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cpack -G DEB failed (${rc}):\n${out}\n${err}")
endif()

set(packages libprotkit0 libprotkit-dev protkit)
if(PYTHON)
  list(APPEND packages python3-protkit)
endif()
set(debs "")
foreach(package ${packages})
  file(GLOB deb ${WORK_DIR}/${package}_*.deb)
  if(NOT deb)
    file(GLOB made ${WORK_DIR}/*.deb)
    message(FATAL_ERROR "cpack made no ${package}_*.deb; it made: ${made}")
  endif()
  set(deb_${package} ${deb})
  list(APPEND debs ${deb})
endforeach()

# field_matches(package field regex): the control field matches.
function(field_matches package field regex)
  run(dpkg-deb --field ${deb_${package}} ${field})
  if(NOT run_output MATCHES "${regex}")
    message(FATAL_ERROR "${package}: ${field} does not match ${regex}: ${run_output}")
  endif()
endfunction()

run(dpkg-deb --field ${deb_libprotkit0} Version)
string(STRIP "${run_output}" version)
foreach(package ${packages})
  field_matches(${package} Maintainer "^[^<>\n]+ <[^@<>]+@[^<>]+\\.[a-z]+>\n$")
  field_matches(${package} Description "^[^\n]+\n")
  run(dpkg-deb --field ${deb_${package}} Description)
  string(REGEX MATCH "^[^\n]*" synopsis "${run_output}")
  string(LENGTH "${synopsis}" length)
  if(length GREATER_EQUAL 80 OR synopsis MATCHES "localhost")
    message(FATAL_ERROR "${package}: synopsis of ${length} characters: ${synopsis}")
  endif()
endforeach()
field_matches(libprotkit0 Depends "(^|[ ,])liblapack3")
field_matches(libprotkit0 Depends "(^|[ ,])libparasail8")
field_matches(libprotkit0 Depends "(^|[ ,])libstdc\\+\\+6")
field_matches(libprotkit-dev Depends "(^|[ ,])libprotkit0 \\(= ${version}\\)")
# The protkit program loads cairo only for its plots, so dpkg-shlibdeps cannot see it.
field_matches(protkit Recommends "(^|[ ,])libcairo2([ ,\n]|$)")
if(PYTHON)
  field_matches(python3-protkit Depends "(^|[ ,])libprotkit0 \\(= ${version}\\)")
  field_matches(python3-protkit Depends "(^|[ ,])python3-numpy([ ,\n]|$)")
endif()

# libprotkit0: its shlibs and the ldconfig trigger, and no maintainer script.
set(control ${WORK_DIR}/control)
run(dpkg-deb -e ${deb_libprotkit0} ${control})
file(READ ${control}/triggers triggers)
if(NOT triggers STREQUAL "activate-noawait ldconfig\n")
  message(FATAL_ERROR "libprotkit0: triggers is not the ldconfig trigger: ${triggers}")
endif()
file(READ ${control}/shlibs shlibs)
if(NOT shlibs MATCHES "(^|\n)libprotkit_structfile 0 libprotkit0 \\(>= ${version}\\)")
  message(FATAL_ERROR "libprotkit0: shlibs lacks libprotkit_structfile: ${shlibs}")
endif()
foreach(script preinst postinst prerm postrm)
  if(EXISTS ${control}/${script})
    message(FATAL_ERROR "libprotkit0 has a ${script}")
  endif()
endforeach()

# What each package holds, and that no file is in two of them.
set(holds_libprotkit0 ${LIBDIR}/libprotkit_structfile.so.0 ${LIBDIR}/libprotkit_numeric.so.0)
set(holds_libprotkit-dev include/protkit/structfile.h ${LIBDIR}/libprotkit_numeric.so
    ${LIBDIR}/cmake/protkit/protkitConfig.cmake ${LIBDIR}/pkgconfig/protkit_superpose.pc)
set(holds_protkit bin/protkit bin/blockpick bin/textflip share/bash-completion/completions/protkit
    share/bash-completion/completions/modelcleave
    share/man/man1/protkit.1.gz share/man/man1/protkit-sasa.1.gz share/man/man1/textflip.1.gz)
set(holds_python3-protkit lib/python3/dist-packages/protkit/__init__.py)
set(all_files "")
foreach(package ${packages})
  run(dpkg-deb --contents ${deb_${package}})
  set(contents "${run_output}")
  foreach(file ${holds_${package}} share/doc/${package}/copyright share/doc/${package}/changelog.Debian.gz)
    string(REPLACE "+" "\\+" pattern "${file}")
    if(NOT contents MATCHES " \\./usr/${pattern}( |\n)")
      message(FATAL_ERROR "${package} lacks /usr/${file}; it holds:\n${contents}")
    endif()
  endforeach()
  string(REGEX MATCHALL " \\./usr/[^ \n]*[^/ \n](\n| ->)" files "${contents}")
  foreach(file ${files})
    string(REGEX REPLACE "^ |(\n| ->)$" "" file "${file}")
    if(file IN_LIST all_files)
      message(FATAL_ERROR "${file} is in two packages (the second: ${package})")
    endif()
    list(APPEND all_files ${file})
  endforeach()
endforeach()
run(dpkg-deb -x ${deb_protkit} ${WORK_DIR}/protkit-files)
file(READ ${WORK_DIR}/protkit-files/usr/share/doc/protkit/copyright copyright)
string(FIND "${copyright}" "License: MIT\n Copyright (c) " at)
if(at EQUAL -1)
  message(FATAL_ERROR "the copyright file does not hold the MIT licence:\n${copyright}")
endif()

# Installed with dpkg into a root of their own (its database made empty, so
# the runtime packages they depend on are missing there: --force-depends).
set(root ${WORK_DIR}/root)
file(MAKE_DIRECTORY ${root}/var/lib/dpkg/updates ${root}/var/lib/dpkg/info)
file(TOUCH ${root}/var/lib/dpkg/status ${root}/var/lib/dpkg/available)
set(dpkg dpkg --root=${root} --log=${WORK_DIR}/dpkg.log --force-depends --force-not-root)
run(${dpkg} -i ${debs})
run(dpkg --root=${root} --status ${packages})
string(REGEX MATCHALL "Status: install ok installed" installed "${run_output}")
list(LENGTH installed count)
list(LENGTH packages wanted)
if(NOT count EQUAL wanted)
  message(FATAL_ERROR "dpkg installed ${count} of ${wanted} packages:\n${run_output}")
endif()

same_run("installed protkit --version" ${WORK_DIR}/built ${WORK_DIR}/installed-run ""
         "${PROTKIT} --version" "${root}/usr/bin/protkit --version")
same_run("installed protkit info" ${WORK_DIR}/built ${WORK_DIR}/installed-run ""
         "${PROTKIT} info ${SAMPLE}" "${root}/usr/bin/protkit info ${SAMPLE}")
get_filename_component(tool_name ${TOOL} NAME)
same_run(${tool_name} ${WORK_DIR}/built-tool ${WORK_DIR}/installed-tool "seed.aln"
         "${TOOL} ${ALIGNMENT}" "${root}/usr/bin/${tool_name} ${ALIGNMENT}")
foreach(program blockcleave modelcleave textflip)
  run_clean(${root}/usr/bin/${program} --help)
endforeach()
if(PYTHON)
  # The module's libraries come from libprotkit0, through the module's run path.
  file(WRITE ${WORK_DIR}/use_module.py
       "import protkit\nprint(protkit.__file__)\nprint('%.2f' % protkit.sasa(protkit.read('${SAMPLE}')).total)\n")
  run_clean(PYTHONPATH=${root}/usr/lib/python3/dist-packages PYTHONDONTWRITEBYTECODE=1 ${PYTHON}
            ${WORK_DIR}/use_module.py)
  if(NOT run_output MATCHES "^${root}/usr/lib/python3/dist-packages/protkit/__init__.py\n[0-9]+\\.[0-9][0-9]\n$")
    message(FATAL_ERROR "the installed module: ${run_output}")
  endif()
endif()

# Removed and purged, the packages leave nothing of theirs behind.
run(${dpkg} --purge ${packages})
file(GLOB_RECURSE left ${root}/usr/*)
if(left)
  message(FATAL_ERROR "files left after dpkg --purge: ${left}")
endif()

# lintian: no errors (the warnings it gives are explained in the README).
find_program(LINTIAN lintian)
if(LINTIAN)
  execute_process(COMMAND ${LINTIAN} --no-cfg ${debs} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(out MATCHES "(^|\n)E: ")
    message(FATAL_ERROR "lintian reports errors:\n${out}\n${err}")
  endif()
  message(STATUS "lintian:\n${out}")
endif()
