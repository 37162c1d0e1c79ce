# protkit embed: coordinates from a distance matrix by distance geometry.
target_sources(protkit PRIVATE ${CMAKE_CURRENT_LIST_DIR}/embed.cpp ${CMAKE_CURRENT_LIST_DIR}/embed_matrix.cpp)
target_link_libraries(protkit PRIVATE stepembed pullembed protkit_matrix)
protkit_use_atom_card(protkit)
