protkit_test(rebuild_cli_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/rebuild_cli_test.cpp
  LINK chainbuild
  LABELS cli chainbuild)
target_compile_definitions(rebuild_cli_test PRIVATE PROTKIT_EXE="${PROTKIT_EXE}")
add_dependencies(rebuild_cli_test protkit)
