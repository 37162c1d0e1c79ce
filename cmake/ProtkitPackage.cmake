# What an installed protkit offers to other builds: a pkg-config module per
# library, the CMake package (find_package(protkit) gives protkit::<library>
# for every installed library) and the Debian package (ProtkitDebian.cmake).
include(CMakePackageConfigHelpers)
# (The Debian package only for protkit built on its own: CPack belongs to
# the project at the top.)
if(PROJECT_IS_TOP_LEVEL)
  include(${CMAKE_CURRENT_LIST_DIR}/ProtkitDebian.cmake)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/ProtkitCompletion.cmake)
# The licence goes with every install (the Debian packages carry it as their copyright files).
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT libraries)
get_property(protkit_libraries GLOBAL PROPERTY PROTKIT_EXPORTED_LIBRARIES)
if(NOT protkit_libraries)
  return()
endif()

# protkit_link_entry(entry): sorts one entry of a library's links into
# pc_libs (linker flags), find_packages (the CMake packages a static consumer
# must find) or, for another protkit library, protkit_library_dependency.
macro(protkit_link_entry entry)
  set(protkit_library_dependency "")
  string(REGEX REPLACE "^protkit::" "" item "${entry}")
  if(item IN_LIST protkit_libraries)
    protkit_file_name(protkit_library_dependency ${item})
  elseif(item STREQUAL "LAPACK::LAPACK")
    # As flags rather than Requires.private: lapack, so that a consumer of
    # the shared libraries needs no LAPACK development files.
    list(APPEND pc_libs -llapack -lblas)
    list(APPEND find_packages LAPACK)
  elseif(item STREQUAL "BLAS::BLAS")
    list(APPEND pc_libs -lblas)
    list(APPEND find_packages BLAS)
  elseif(item STREQUAL "Threads::Threads")
    if(CMAKE_THREAD_LIBS_INIT)
      list(APPEND pc_libs ${CMAKE_THREAD_LIBS_INIT})
    endif()
    list(APPEND find_packages Threads)
  elseif(item STREQUAL "ZLIB::ZLIB")
    list(APPEND pc_libs -lz)
    list(APPEND find_packages ZLIB)
  elseif(item MATCHES "/lib([^/]+)\\.(so|a)$")
    # A library found by its path (parasail, libdeflate ship no CMake
    # package): by its name, so that the pkg-config file stays movable.
    list(APPEND pc_libs -l${CMAKE_MATCH_1})
  elseif(item MATCHES "^(.+)::")
    message(FATAL_ERROR "ProtkitPackage.cmake: ${entry} has no pkg-config counterpart yet; add it here")
  elseif(item MATCHES "^-|/")
    list(APPEND pc_libs ${item})
  elseif(item)
    list(APPEND pc_libs -l${item})
  endif()
endmacro()

# pkg-config: Requires names the protkit libraries that are part of the
# library's interface (its header uses their types or its callers need
# their functions), Requires.private and Libs.private what a static link
# needs besides: the other protkit libraries, LAPACK, threads and, since
# the libraries are written in C++, the C++ runtime. All of it comes from
# the targets' links, so nothing has to be listed twice.
set(find_packages "")
foreach(library ${protkit_libraries})
  get_target_property(links ${library} LINK_LIBRARIES)
  get_target_property(interface ${library} INTERFACE_LINK_LIBRARIES)
  set(requires "")
  set(requires_private "")
  set(pc_libs "")
  foreach(entry ${links})
    protkit_link_entry("${entry}")
    if(protkit_library_dependency)
      if(entry IN_LIST interface)
        list(APPEND requires ${protkit_library_dependency})
      else()
        list(APPEND requires_private ${protkit_library_dependency})
      endif()
    endif()
  endforeach()
  list(APPEND pc_libs -lstdc++ -lm)
  foreach(var requires requires_private pc_libs)
    list(REMOVE_DUPLICATES ${var})
  endforeach()
  protkit_file_name(PC_NAME ${library})
  get_target_property(PC_DESCRIPTION ${library} PROTKIT_DESCRIPTION)
  if(NOT PC_DESCRIPTION MATCHES "^protkit ")
    set(PC_DESCRIPTION "protkit ${library}: ${PC_DESCRIPTION}")
  endif()
  string(REPLACE ";" ", " PC_REQUIRES "${requires}")
  string(REPLACE ";" ", " PC_REQUIRES_PRIVATE "${requires_private}")
  string(REPLACE ";" " " PC_LIBS_PRIVATE "${pc_libs}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/protkit-module.pc.in
                 ${PROJECT_BINARY_DIR}/pkgconfig/${PC_NAME}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/${PC_NAME}.pc
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT libraries)
endforeach()
list(REMOVE_DUPLICATES find_packages)

# The CMake package. Static libraries pass their own dependencies on to the
# consumer, so their package finds those first.
set(PROTKIT_FIND_DEPENDENCIES "")
if(NOT BUILD_SHARED_LIBS)
  foreach(package ${find_packages})
    string(APPEND PROTKIT_FIND_DEPENDENCIES "find_dependency(${package})\n")
  endforeach()
endif()
install(EXPORT protkitTargets NAMESPACE protkit:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/protkit
        COMPONENT libraries)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/protkitConfig.cmake.in
  ${PROJECT_BINARY_DIR}/protkitConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/protkit)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/protkitConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/protkitConfig.cmake ${PROJECT_BINARY_DIR}/protkitConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/protkit COMPONENT libraries)
