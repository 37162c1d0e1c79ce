# The CMake package: find_package(protkit) gives protkit::<library> for every installed library.
include(CMakePackageConfigHelpers)
get_property(protkit_libraries GLOBAL PROPERTY PROTKIT_EXPORTED_LIBRARIES)
if(NOT protkit_libraries)
  return()
endif()
install(EXPORT protkitTargets NAMESPACE protkit:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/protkit)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/protkitConfig.cmake.in
  ${PROJECT_BINARY_DIR}/protkitConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/protkit)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/protkitConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/protkitConfig.cmake ${PROJECT_BINARY_DIR}/protkitConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/protkit)
