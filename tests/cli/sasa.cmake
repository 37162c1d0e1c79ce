# protkit sasa: invocations with their exit status and output.
protkit_test(sasa_cli_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/sasa_cli_test.cpp LABELS surface cli)
target_compile_definitions(sasa_cli_test PRIVATE PROTKIT_EXE="${PROTKIT_EXE}")
add_dependencies(sasa_cli_test protkit)
