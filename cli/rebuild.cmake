target_sources(protkit PRIVATE ${CMAKE_CURRENT_LIST_DIR}/rebuild.cpp)
target_link_libraries(protkit PRIVATE chainbuild)
