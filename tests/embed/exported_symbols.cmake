# cmake -DLIBRARY=path -DEXPECTED="a;b;c" -P exported_symbols.cmake
# Fails unless the functions that the shared library exports are exactly the
# expected ones: the core's internals stay hidden, so that two embedding
# libraries in one process cannot call into each other.
execute_process(COMMAND nm -D --defined-only ${LIBRARY}
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[0-9a-f]+ T [A-Za-z_0-9]+" entries "${listing}")
set(found "")
foreach(entry ${entries})
  string(REGEX REPLACE ".* T " "" name "${entry}")
  list(APPEND found ${name})
endforeach()
list(SORT found)
set(want ${EXPECTED})
list(SORT want)
if(NOT found STREQUAL want)
  message(FATAL_ERROR "${LIBRARY} exports\n  ${found}\nexpected\n  ${want}")
endif()
