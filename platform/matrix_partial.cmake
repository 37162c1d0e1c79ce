# The partial eigen decomposition joins the matrix toolkit library; its
# header sits in embed/ beside the toolkit interface.
if(TARGET protkit_matrix)
  find_package(LAPACK REQUIRED)
  target_sources(protkit_matrix PRIVATE ${CMAKE_CURRENT_LIST_DIR}/matrix_partial.cpp)
  target_link_libraries(protkit_matrix PRIVATE LAPACK::LAPACK)
  configure_file(${PROJECT_SOURCE_DIR}/embed/matrix_partial.h
                 ${PROTKIT_BUILD_INCLUDE}/protkit/matrix_partial.h COPYONLY)
  install(FILES ${PROJECT_SOURCE_DIR}/embed/matrix_partial.h
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/protkit)
endif()
