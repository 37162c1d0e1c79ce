# The Debian packages: `cpack -G DEB` in the build folder (or scripts/package)
# makes one package per CPack component, split as Debian splits a library:
#
#   libprotkit0       the shared libraries (component libraries), with the
#                     shlibs file and the ldconfig trigger
#   libprotkit-dev    headers, .so links, static libraries, CMake and
#                     pkg-config files (component development)
#   protkit           the programs and their bash completion (component programs)
#   python3-protkit   the Python module (component python), when it is built
#
# The install rules keep the component libraries whole, so that
# `cmake --install --component libraries` still gives everything a consumer
# builds against; debian_stage.cmake moves the development files from the
# staged libraries into libprotkit-dev, and gives every package its
# copyright file (the MIT licence) and changelog.Debian.gz. With static
# libraries there is no libprotkit0: the component libraries is libprotkit-dev.
#
# The installed programs and libraries find each other through their
# $ORIGIN run paths, so an unpacked tree runs as it is.
set(protkit_old_maintainer "protkit maintainers <protkit@localhost>")
set(PROTKIT_PACKAGE_MAINTAINER "The protkit developers <protkit-dev@users.noreply.github.com>" CACHE STRING
    "Maintainer field of the Debian packages (name <address>)")
if(PROTKIT_PACKAGE_MAINTAINER STREQUAL protkit_old_maintainer)
  # A build folder configured before keeps the old default in its cache.
  set_property(CACHE PROTKIT_PACKAGE_MAINTAINER PROPERTY VALUE
               "The protkit developers <protkit-dev@users.noreply.github.com>")
endif()
set(PROTKIT_DEBIAN_RELEASE 1 CACHE STRING "Debian revision of the packages (the -N of VERSION-N)")
set(PROTKIT_DEBIAN_VERSION ${PROJECT_VERSION}-${PROTKIT_DEBIAN_RELEASE})
set(protkit_runtime_package libprotkit${PROJECT_VERSION_MAJOR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME protkit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# An empty summary: CPack would put any other before the first line of every
# package's description, which is that package's own synopsis.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_CONTACT "${PROTKIT_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${PROTKIT_DEBIAN_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SOURCE protkit)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The runtime packages (C and C++ runtime, LAPACK and BLAS) as
# dpkg-shlibdeps finds them; without dpkg-dev, the same list written out.
find_program(PROTKIT_DPKG_SHLIBDEPS dpkg-shlibdeps)
set(protkit_runtime_depends
    "libc6, libstdc++6, libgcc-s1, liblapack3 | liblapack.so.3, libblas3 | libblas.so.3")
if(PROTKIT_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
set(protkit_same_runtime "${protkit_runtime_package} (= ${PROTKIT_DEBIAN_VERSION})")

set(protkit_components development)
if(TARGET protkit)  # not with -DPROTKIT_BUILD_CLI=OFF
  list(APPEND protkit_components programs)
endif()
if(BUILD_SHARED_LIBS)
  list(APPEND protkit_components libraries)
  set(CPACK_DEBIAN_LIBRARIES_PACKAGE_NAME ${protkit_runtime_package})
  set(CPACK_DEBIAN_LIBRARIES_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_LIBRARIES_DESCRIPTION "C libraries for modelling protein structures
PDB and mmCIF reader and writer, distance-geometry embedding,
superposition, main-chain rebuilding, accessible surfaces and two-sample
tests, as C libraries: the shared libraries of protkit.")
  # The shlibs file, so that packages built against the libraries depend on
  # this one, and the ldconfig trigger (debian_repack.cmake takes out the
  # ldconfig calls that CPack writes into postinst and postrm besides).
  # (CPack has no per-package switch for it: it also looks at the Python
  # module, a shared object without a soname, and says so in a warning.)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
  set(CPACK_DEBIAN_LIBRARIES_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/triggers)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${protkit_same_runtime}")
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SHLIBDEPS OFF)
  set(CPACK_PROTKIT_DEVELOPMENT_FROM libraries)
else()
  # The static libraries: libprotkit-dev is the component libraries itself.
  list(REMOVE_ITEM protkit_components development)
  list(APPEND protkit_components libraries)
  set(CPACK_DEBIAN_LIBRARIES_PACKAGE_NAME libprotkit-dev)
  set(CPACK_DEBIAN_LIBRARIES_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_LIBRARIES_PACKAGE_DEPENDS "liblapack-dev, libblas-dev, zlib1g-dev, libdeflate-dev, libparasail-dev")
  set(CPACK_DEBIAN_LIBRARIES_DESCRIPTION "C libraries for modelling protein structures - development files
Headers, static libraries, CMake package and pkg-config files of the
protkit libraries: PDB and mmCIF reader and writer, distance-geometry
embedding, superposition, main-chain rebuilding, accessible surfaces and
two-sample tests.")
  set(CPACK_PROTKIT_DEVELOPMENT_FROM "")
  set(protkit_same_runtime "")
endif()
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libprotkit-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "C libraries for modelling protein structures - development files
Headers, .so links, CMake package and pkg-config files of the protkit
libraries: PDB and mmCIF reader and writer, distance-geometry embedding,
superposition, main-chain rebuilding, accessible surfaces and two-sample
tests.")

set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME protkit)
set(CPACK_DEBIAN_PROGRAMS_DESCRIPTION "command-line tools for modelling protein structures
The protkit front end (info, convert, superpose, twosample, embed, sasa and
rebuild over PDB and mmCIF files) and the blockpick, blockcleave,
modelcleave and textflip tools for the text files that modelling
produces, with their bash completion.")
# The libraries the protkit program loads only when a subcommand needs them
# (the *_on_demand.cpp forwarders), which dpkg-shlibdeps does not see: the
# plots (--plot) need cairo; the rest of the program works without it.
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_RECOMMENDS "libcairo2")
if(NOT PROTKIT_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PROGRAMS_PACKAGE_DEPENDS "${protkit_runtime_depends}")
  set(CPACK_DEBIAN_LIBRARIES_PACKAGE_DEPENDS "${protkit_runtime_depends}")
endif()

if(TARGET protkit_python)
  list(APPEND protkit_components python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-protkit)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  set(CPACK_DEBIAN_PYTHON_DESCRIPTION "Python 3 module for modelling protein structures
The protkit libraries for Python with NumPy arrays: structures read and
written, accessible surfaces, superpositions, main-chain rebuilding,
embedding and two-sample tests.")
  # The module is built for one interpreter version (its file name says which).
  set(python_depends "python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR})"
      "python3 (<< ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}.99)" python3-numpy)
  if(protkit_same_runtime)
    list(PREPEND python_depends "${protkit_same_runtime}")
  endif()
  # dpkg-shlibdeps cannot resolve the protkit libraries, which are in
  # another package of this build: the runtime packages are named here.
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SHLIBDEPS OFF)
  list(APPEND python_depends "libc6" "libstdc++6" "libgcc-s1")
  string(REPLACE ";" ", " CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "${python_depends}")
endif()
set(CPACK_COMPONENTS_ALL ${protkit_components})

# What debian_stage.cmake and debian_repack.cmake need at packaging time.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
string(REGEX REPLACE "^MIT License\n\n" "" license "${license}")
string(REGEX REPLACE "\n$" "" license "${license}")
string(REGEX REPLACE "\n\n" "\n.\n" license "${license}")
string(REPLACE "\n" "\n " PROTKIT_LICENSE_BODY " ${license}")
set(protkit_debian_dir ${PROJECT_BINARY_DIR}/debian)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/copyright.in ${protkit_debian_dir}/copyright @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${protkit_debian_dir}/changelog @ONLY)
set(CPACK_PROTKIT_DOCS ${protkit_debian_dir})
set(CPACK_PROTKIT_LIBDIR ${CMAKE_INSTALL_LIBDIR})
set(CPACK_PROTKIT_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR})
set(CPACK_PROTKIT_DOCDIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian_stage.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian_repack.cmake)

include(CPack)
