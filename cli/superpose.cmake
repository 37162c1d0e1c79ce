target_sources(protkit PRIVATE ${CMAKE_CURRENT_LIST_DIR}/superpose.cpp)
target_link_libraries(protkit PRIVATE superpose numeric structfile)
