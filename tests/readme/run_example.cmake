# Runs one README example in a fresh folder holding its sample files:
#   cmake -DEXAMPLE=program -DDIR=folder -DSAMPLES=file|file... -P run_example.cmake
# Fails when the program ends with any status but 0.
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
string(REPLACE "|" ";" SAMPLES "${SAMPLES}")
foreach(sample ${SAMPLES})
  file(COPY ${sample} DESTINATION ${DIR})
endforeach()
execute_process(COMMAND ${EXAMPLE} WORKING_DIRECTORY ${DIR} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${EXAMPLE} ended with ${status}")
endif()
