# Runs as a script: configures the project with static libraries and
# without the programs (so without CLI11 and cairo) in a scratch folder,
# builds and installs the libraries, and links C programs against them
# through find_package(protkit) and through
# pkg-config --static. A C compiler knows nothing of the C++ runtime, LAPACK
# or threads that the libraries need; the package files must name them.
#
#   -DSOURCE_DIR -DLIBRARIES=a,b -DWORK_DIR -DCONSUMER_DIR -DCONSUMERS=a,b
#   -DC_COMPILER -DCXX_COMPILER -DGENERATOR -DLIBDIR -DSAMPLE -DJOBS
include(${CMAKE_CURRENT_LIST_DIR}/package_checks.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
set(build ${WORK_DIR}/build)
set(prefix ${WORK_DIR}/prefix)
string(REPLACE "," ";" libraries "${LIBRARIES}")

# No optimisation and no debug information: the test is about linking.
run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build} -G ${GENERATOR}
    -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    -DBUILD_SHARED_LIBS=OFF -DPROTKIT_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=Debug
    -DPROTKIT_BUILD_CLI=OFF -DPROTKIT_BUILD_PYTHON=OFF
    -DCMAKE_C_FLAGS_DEBUG=-O0 -DCMAKE_CXX_FLAGS_DEBUG=-O0
    -DCMAKE_INSTALL_LIBDIR=${LIBDIR})
run(${CMAKE_COMMAND} --build ${build} --parallel ${JOBS} --target ${libraries})
run(${CMAKE_COMMAND} --install ${build} --prefix ${prefix} --component libraries)

file(GLOB shared ${prefix}/${LIBDIR}/*.so*)
if(shared)
  message(FATAL_ERROR "a static build installed shared libraries: ${shared}")
endif()
check_consumers(${prefix} static STATIC)
