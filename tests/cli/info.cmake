# protkit info and protkit convert, run as a user runs them.
protkit_test(info_convert_test SOURCES info_convert_test.cpp LABELS cli)
target_compile_definitions(info_convert_test PRIVATE PROTKIT_EXE="${PROTKIT_EXE}")
add_dependencies(info_convert_test protkit)
