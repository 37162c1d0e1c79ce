protkit_test(superpose_cli_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/superpose_cli_test.cpp
  LINK structfile
  LABELS cli superpose)
target_compile_definitions(superpose_cli_test PRIVATE PROTKIT_EXE="${PROTKIT_EXE}")
add_dependencies(superpose_cli_test protkit)
