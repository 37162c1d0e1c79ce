# Tests of the matrix toolkit: the C++ cases and a C program that calls
# every function through the public header.
# The test compares the 3 x 3 decomposition with LAPACK's dgesvd directly.
find_package(LAPACK REQUIRED)
protkit_test(matrix_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/matrix_test.cpp
  LINK protkit::protkit_matrix LAPACK::LAPACK LABELS matrix)

add_executable(matrix_c_test ${CMAKE_CURRENT_LIST_DIR}/matrix_c_test.c)
protkit_flags(matrix_c_test)
target_compile_options(matrix_c_test PRIVATE -std=c11 -pedantic)
target_link_libraries(matrix_c_test PRIVATE protkit::protkit_matrix m)
add_test(NAME matrix_c_test COMMAND matrix_c_test)
set_tests_properties(matrix_c_test PROPERTIES LABELS matrix)
