target_sources(protkit PRIVATE ${CMAKE_CURRENT_LIST_DIR}/rebuild.cpp ${CMAKE_CURRENT_LIST_DIR}/trace_model.cpp)
target_link_libraries(protkit PRIVATE chainbuild)
