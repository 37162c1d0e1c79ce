# Fails when one of the gtest patterns that mark an executable's threaded
# tests (protkit_test THREADS) names none of its tests:
#   cmake -DEXE=test_program -DPATTERNS=pattern|pattern... -P threads_patterns.cmake
string(REPLACE "|" ";" PATTERNS "${PATTERNS}")
foreach(pattern ${PATTERNS})
  execute_process(COMMAND ${EXE} --gtest_list_tests --gtest_filter=${pattern}
                  OUTPUT_VARIABLE listed RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${EXE} --gtest_list_tests ended with ${status}")
  endif()
  # Test names are the indented lines under their suite's line.
  string(REGEX MATCHALL "\n  [^\n]+" names "\n${listed}")
  list(LENGTH names count)
  if(count EQUAL 0)
    message(FATAL_ERROR "${EXE}: the threads pattern ${pattern} names no test")
  endif()
  message(STATUS "${pattern}: ${count} test(s)")
endforeach()
