protkit_cli_test(twosample_cli_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/twosample_cli_test.cpp
  LABELS cli twosample)
