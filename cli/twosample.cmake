target_sources(protkit PRIVATE ${CMAKE_CURRENT_LIST_DIR}/twosample.cpp)
target_link_libraries(protkit PRIVATE twosample)
