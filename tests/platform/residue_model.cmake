# Tests of the vector helpers and the residue model of the surface modules.
protkit_test(vector_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/vector_test.cpp
  LINK protkit::protkit_vector LABELS surface)
