# Structure files as the subcommands read them: unreadable atoms and the
# notes on what a subcommand leaves out.
target_sources(protkit PRIVATE ${CMAKE_CURRENT_LIST_DIR}/structure_input.cpp)
target_link_libraries(protkit PRIVATE structfile)
