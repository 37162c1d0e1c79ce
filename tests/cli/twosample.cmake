protkit_test(twosample_cli_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/twosample_cli_test.cpp
  LABELS cli twosample)
target_compile_definitions(twosample_cli_test PRIVATE PROTKIT_EXE="${PROTKIT_EXE}")
add_dependencies(twosample_cli_test protkit)
