protkit_cli_test(rebuild_cli_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/rebuild_cli_test.cpp
  LINK chainbuild
  LABELS cli chainbuild)
