# protkit sasa: per-residue and per-atom accessible surface.
target_sources(protkit PRIVATE ${CMAKE_CURRENT_LIST_DIR}/sasa.cpp ${CMAKE_CURRENT_LIST_DIR}/sasa_report.cpp)
target_link_libraries(protkit PRIVATE residuearea spherearea residue_model structfile)
