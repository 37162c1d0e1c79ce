# Runs one README example in a fresh folder holding its sample files:
#   cmake -DEXAMPLE=program -DDIR=folder -DSAMPLES=file|file... -DEXPECTED=NAME.txt
#         -P run_example.cmake
# Fails when the program ends with any status but 0, when its standard output
# is not the text of EXPECTED, or when its standard error is not the text of
# the file beside it with the suffix .err (nothing at all when there is none).
#
# Expected texts are the output byte for byte, but for lines that begin with
# "~ ": such a line stands for one output line that the CMake regular
# expression after the "~ " matches as a whole. They are for the few parts
# that the machine may change and that another line checks. The one use:
# the four points of readme_stepembed, the corners of a regular tetrahedron,
# are fixed only up to a rotation (their metric matrix has one eigenvalue
# three times over, and any basis of its eigenvectors will do, so the last
# bits of the arithmetic choose it); the "RMS dev." lines before them check
# that their distances are the wanted ones.
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
string(REPLACE "|" ";" SAMPLES "${SAMPLES}")
foreach(sample ${SAMPLES})
  file(COPY ${sample} DESTINATION ${DIR})
endforeach()
execute_process(COMMAND ${EXAMPLE} WORKING_DIRECTORY ${DIR} RESULT_VARIABLE status
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${EXAMPLE} ended with ${status}\n--- standard output:\n${out}\n--- standard error:\n${err}")
endif()

# expected_pattern(TEXT VAR): the anchored regular expression of an expected
# text: its lines literally, its "~ " lines as the expressions they hold.
function(expected_pattern text var)
  set(pattern "")
  set(rest "${text}")
  while(NOT rest STREQUAL "")
    string(FIND "${rest}" "\n" end)
    if(end EQUAL -1)
      set(line "${rest}")
      set(rest "")
      set(newline "")
    else()
      string(SUBSTRING "${rest}" 0 ${end} line)
      math(EXPR end "${end} + 1")
      string(SUBSTRING "${rest}" ${end} -1 rest)
      set(newline "\n")
    endif()
    if(line MATCHES "^~ (.*)$")
      string(APPEND pattern "${CMAKE_MATCH_1}${newline}")
    else()
      string(REGEX REPLACE "([][\\^$.|()*+?])" "\\\\\\1" literal "${line}")
      string(APPEND pattern "${literal}${newline}")
    endif()
  endwhile()
  set(${var} "^${pattern}$" PARENT_SCOPE)
endfunction()

# check_stream(NAME TEXT FILE): fails unless TEXT is what FILE expects (no
# FILE: nothing, when `optional`).
function(check_stream name text file optional)
  if(EXISTS ${file})
    file(READ ${file} expected)
  elseif(optional)
    set(expected "")
  else()
    message(FATAL_ERROR "${EXAMPLE}: no expected ${name} in ${file}; the example printed:\n${text}")
  endif()
  if(text STREQUAL expected)
    return()
  endif()
  expected_pattern("${expected}" pattern)
  if(expected MATCHES "(^|\n)~ " AND text MATCHES "${pattern}")
    return()
  endif()
  message(FATAL_ERROR "${EXAMPLE}: its ${name} is not that of ${file}\n"
                      "--- expected:\n${expected}\n--- printed:\n${text}")
endfunction()

check_stream("standard output" "${out}" "${EXPECTED}" FALSE)
string(REGEX REPLACE "\\.txt$" ".err" expected_err "${EXPECTED}")
check_stream("standard error" "${err}" "${expected_err}" TRUE)
