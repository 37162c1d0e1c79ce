protkit_cli_test(superpose_cli_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/superpose_cli_test.cpp ${CMAKE_CURRENT_LIST_DIR}/superpose_fit_cli_test.cpp
  LINK structfile
  LABELS cli superpose)
