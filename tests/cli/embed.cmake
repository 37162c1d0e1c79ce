# protkit embed: the matrix reader on its own, and invocations with their
# exit status and output.
protkit_test(embed_matrix_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/embed_matrix_test.cpp ${PROJECT_SOURCE_DIR}/cli/embed_matrix.cpp
  LABELS embed cli)
target_include_directories(embed_matrix_test PRIVATE ${PROJECT_SOURCE_DIR}/cli)
protkit_cli_test(embed_cli_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/embed_cli_test.cpp LABELS embed cli)
