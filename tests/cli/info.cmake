# protkit info and protkit convert, run as a user runs them.
protkit_cli_test(info_convert_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/info_convert_test.cpp LABELS cli)
