# What the package tests do to an installed tree, as functions for the
# scripts beside this file (cmake -P). Every program runs with an empty
# environment (env -i): no LD_LIBRARY_PATH, no PATH, nothing from the test
# runner, as on a machine where protkit was just unpacked.

include(${SOURCE_DIR}/cmake/ProtkitNames.cmake)

# run(command...): runs a command, fails the test unless it succeeds; its
# standard output is left in run_output.
function(run)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "command failed (${rc}): ${ARGV}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

# run_in(dir command...): runs a command in dir with an empty environment and
# leaves its exit status, standard output and standard error in run_status,
# run_output and run_error.
function(run_in dir)
  file(MAKE_DIRECTORY ${dir})
  execute_process(COMMAND env -i ${ARGN} WORKING_DIRECTORY ${dir}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(run_status "${rc}" PARENT_SCOPE)
  set(run_output "${out}" PARENT_SCOPE)
  set(run_error "${err}" PARENT_SCOPE)
endfunction()

# run_clean(command...): as run_in in the scratch folder, failing the test
# unless the command succeeds.
function(run_clean)
  run_in(${WORK_DIR} ${ARGV})
  if(NOT run_status EQUAL 0)
    message(FATAL_ERROR "failed (${run_status}) with an empty environment: ${ARGV}\n"
                        "${run_output}\n${run_error}")
  endif()
  set(run_output "${run_output}" PARENT_SCOPE)
endfunction()

# same_run(label dir_a dir_b files command_a command_b): runs the two
# commands (the build tree's program and the installed one) each in its own
# folder and fails unless exit status, output and the named files agree.
function(same_run label dir_a dir_b files command_a command_b)
  separate_arguments(command_a UNIX_COMMAND "${command_a}")
  separate_arguments(command_b UNIX_COMMAND "${command_b}")
  run_in(${dir_a} ${command_a})
  set(status_a "${run_status}")
  set(output_a "${run_output}")
  run_in(${dir_b} ${command_b})
  if(NOT run_status STREQUAL status_a OR NOT run_output STREQUAL output_a)
    message(FATAL_ERROR "${label}: the installed program differs from the built one\n"
      "built (${status_a}):\n${output_a}\ninstalled (${run_status}):\n${run_output}\n${run_error}")
  endif()
  foreach(f ${files})
    file(READ ${dir_a}/${f} a)
    if(NOT EXISTS ${dir_b}/${f})
      message(FATAL_ERROR "${label}: the installed program wrote no ${f}")
    endif()
    file(READ ${dir_b}/${f} b)
    if(NOT a STREQUAL b)
      message(FATAL_ERROR "${label}: ${f} differs between the built and the installed program")
    endif()
  endforeach()
endfunction()

# pkg_config(var args...): the output of pkg-config over the tree in `prefix`
# alone: the shared libraries' files must not need any module from outside.
function(pkg_config var prefix)
  find_program(PKG_CONFIG pkg-config REQUIRED)
  file(GLOB pcdirs ${prefix}/lib*/pkgconfig ${prefix}/lib/*/pkgconfig)
  string(REPLACE ";" ":" pcpath "${pcdirs}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${pcpath} PKG_CONFIG_LIBDIR=${pcpath}
                          ${PKG_CONFIG} ${ARGN}
    RESULT_VARIABLE rc OUTPUT_VARIABLE flags ERROR_VARIABLE err OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pkg-config ${ARGN} failed: ${err}")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(${var} ${flags} PARENT_SCOPE)
endfunction()

# check_consumers(prefix tag [STATIC]): checks that the package and the
# pkg-config modules of every library of LIBRARIES are there, and builds a
# C program per library of CONSUMERS (tests/package/consumer/<library>.c), each linked with that one
# library, once through find_package(protkit) and once through pkg-config
# (--static with STATIC), and runs them with an empty environment on SAMPLE.
# The pkg-config programs carry a run path to the prefix, as a user's program
# would. Both link --as-needed (the default of some distributions), so the
# libraries that a program does not call itself are loaded only as needs of
# other libraries, which must find them on their own.
function(check_consumers prefix tag)
  set(static_flag "")
  if(ARGN STREQUAL "STATIC")
    set(static_flag --static)
  endif()
  string(REPLACE "," ";" consumers "${CONSUMERS}")
  set(build ${WORK_DIR}/${tag}-find-package)
  run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${build} -DCMAKE_PREFIX_PATH=${prefix}
      -DCMAKE_C_COMPILER=${C_COMPILER} -DLIBRARIES=${CONSUMERS} -DEVERY_LIBRARY=${LIBRARIES})
  # Every library's pkg-config module, with all it requires, is there too.
  string(REPLACE "," ";" libraries "${LIBRARIES}")
  foreach(library ${libraries})
    protkit_file_name(module ${library})
    pkg_config(flags ${prefix} --cflags --libs ${static_flag} ${module})
  endforeach()
  run(${CMAKE_COMMAND} --build ${build})
  foreach(library ${consumers})
    run_clean(${build}/consumer_${library} ${SAMPLE})
    protkit_file_name(module ${library})
    pkg_config(flags ${prefix} --cflags --libs ${static_flag} ${module})
    set(program ${WORK_DIR}/${tag}-pkg-config-${library})
    run(${C_COMPILER} -std=c11 -pedantic -Wall -Wextra -Werror ${CONSUMER_DIR}/${library}.c
        -Wl,--as-needed ${flags} -Wl,-rpath,${prefix}/${LIBDIR} -o ${program})
    run_clean(${program} ${SAMPLE})
  endforeach()
endfunction()
