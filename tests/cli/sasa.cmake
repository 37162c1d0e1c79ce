# protkit sasa: invocations with their exit status and output.
protkit_cli_test(sasa_cli_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/sasa_cli_test.cpp LABELS surface cli)
