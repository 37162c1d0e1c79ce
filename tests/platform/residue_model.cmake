# Tests of the vector helpers and the residue model of the surface modules.
protkit_test(vector_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/vector_test.cpp
  LINK protkit::protkit_vector LABELS surface)
if(TARGET structfile)
  protkit_test(residue_model_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/residue_model_test.cpp
    LINK protkit::protkit_residues protkit::structfile LABELS surface)
endif()
