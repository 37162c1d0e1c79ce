# The Debian package: `cpack -G DEB` in the build folder (or scripts/package)
# makes protkit_<version>_<arch>.deb with the programs, libraries, headers,
# CMake and pkg-config files under /usr. The installed programs and libraries
# find each other through their $ORIGIN run paths, so the unpacked tree runs
# as it is, and the package needs no ldconfig to work.
set(PROTKIT_PACKAGE_MAINTAINER "protkit maintainers <protkit@localhost>" CACHE STRING
    "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME protkit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
  "PDB reader and writer, distance-geometry embedding, superposition, main-chain
rebuilding, accessible surfaces and two-sample tests as C libraries, with the
protkit front end and the blockpick, blockcleave, modelcleave and textflip
tools. Headers, CMake package and pkg-config files are included.")
set(CPACK_PACKAGE_CONTACT "${PROTKIT_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries' shlibs file, so that packages built against them depend on
# this one; it also registers the ldconfig trigger.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)

# The runtime packages (C and C++ runtime, LAPACK and BLAS) as dpkg-shlibdeps
# finds them from the programs and libraries; without dpkg-dev, the same
# list written out.
find_program(PROTKIT_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(PROTKIT_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libc6, libstdc++6, libgcc-s1, liblapack3 | liblapack.so.3, libblas3 | libblas.so.3")
endif()

# The libraries the protkit program loads only when a subcommand needs them
# (the *_on_demand.cpp forwarders), which dpkg-shlibdeps does not see: the
# plots (--plot) need cairo; the rest of the program works without it.
set(recommends "libcairo2")
# The Python module (in /usr/lib/python3/dist-packages) needs the interpreter
# and NumPy; the rest of the package works without them.
if(PROTKIT_PYTHON)
  list(APPEND recommends python3 python3-numpy)
endif()
string(REPLACE ";" ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS "${recommends}")

include(CPack)
