target_sources(protkit PRIVATE ${CMAKE_CURRENT_LIST_DIR}/superpose.cpp
  ${CMAKE_CURRENT_LIST_DIR}/superpose_fit.cpp ${CMAKE_CURRENT_LIST_DIR}/superpose_models.cpp
  ${CMAKE_CURRENT_LIST_DIR}/superpose_residues.cpp)
target_link_libraries(protkit PRIVATE superpose protkit_matrix structfile)
