target_sources(protkit PRIVATE ${CMAKE_CURRENT_LIST_DIR}/convert.cpp)
target_link_libraries(protkit PRIVATE structfile)
