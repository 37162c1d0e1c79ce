# Runs as a script: configures tests/package/subproject (a project that
# builds protkit inside itself) in a scratch folder with nothing but the
# compilers given, builds its program and runs it on SAMPLE.
#
#   -DSOURCE_DIR -DWORK_DIR -DC_COMPILER -DCXX_COMPILER -DGENERATOR -DSAMPLE -DJOBS
include(${CMAKE_CURRENT_LIST_DIR}/package_checks.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
set(build ${WORK_DIR}/build)
# No optimisation and no debug information: the test is about the build.
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/package/subproject -B ${build} -G ${GENERATOR}
    -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    -DCMAKE_C_FLAGS=-O0 -DCMAKE_CXX_FLAGS=-O0 -DPROTKIT_SOURCE=${SOURCE_DIR})
run(${CMAKE_COMMAND} --build ${build} --parallel ${JOBS} --target host)
run_clean(${build}/host ${SAMPLE})
if(NOT run_output MATCHES "chain A: [0-9]+ atoms")
  message(FATAL_ERROR "the program built inside another project printed:\n${run_output}")
endif()
