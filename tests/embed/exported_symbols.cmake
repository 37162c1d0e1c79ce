# cmake -DLIBRARY=path -DEXPECTED="a;b;c" -P exported_symbols.cmake
# cmake -DLIBRARY=path -DHEADERS="x.h,y.h" -P exported_symbols.cmake
# With EXPECTED, fails unless the functions that the shared library exports
# are exactly the expected ones: the core's internals stay hidden, so that
# two embedding libraries in one process cannot call into each other.
# With HEADERS, fails unless everything the library exports, functions and
# data, is a C name that one of its public headers declares: no C++ symbol
# (no internal routine, no template instantiated from the standard library)
# and no C helper left out of the headers.
execute_process(COMMAND nm -D --defined-only ${LIBRARY}
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()

if(DEFINED EXPECTED)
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
  return()
endif()

# The declarations of the headers, without their comments.
string(REPLACE "," ";" headers "${HEADERS}")
set(declarations "")
foreach(header ${headers})
  file(READ ${header} text)
  string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" " " text "${text}")
  string(REGEX REPLACE "//[^\n]*" " " text "${text}")
  string(APPEND declarations " ${text} ")
endforeach()

# Every defined symbol but the absolute ones the linker adds and those that
# AddressSanitizer adds beside each exported variable.
string(REGEX MATCHALL "[0-9a-f]+ [^Aa\n] [^\n]+" entries "${listing}")
set(found "")
set(strays "")
foreach(entry ${entries})
  string(REGEX REPLACE "^[0-9a-f]+ . ([^@ ]+).*" "\\1" name "${entry}")
  if(name MATCHES "^__odr_asan[.]")
    continue()
  endif()
  list(APPEND found ${name})
  if(name MATCHES "^_Z" OR NOT declarations MATCHES "[^A-Za-z0-9_]${name}[^A-Za-z0-9_]")
    list(APPEND strays ${name})
  endif()
endforeach()
if(NOT found)
  message(FATAL_ERROR "${LIBRARY} exports nothing")
endif()
if(strays)
  string(REPLACE ";" "\n" readable "${strays}")
  execute_process(COMMAND c++filt ${strays} OUTPUT_VARIABLE demangled ERROR_QUIET)
  if(demangled)
    set(readable "${demangled}")
  endif()
  message(FATAL_ERROR "${LIBRARY} exports names that its headers (${headers}) do not declare:\n${readable}")
endif()
