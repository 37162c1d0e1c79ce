# The partial eigen decomposition joins the matrix toolkit library; its
# header sits in embed/ beside the toolkit interface.
if(TARGET protkit_matrix)
  find_package(LAPACK REQUIRED)
  target_sources(protkit_matrix PRIVATE ${CMAKE_CURRENT_LIST_DIR}/matrix_partial.cpp)
  target_link_libraries(protkit_matrix PRIVATE LAPACK::LAPACK)
  protkit_add_headers(protkit_matrix ../embed/matrix_partial.h)
endif()
