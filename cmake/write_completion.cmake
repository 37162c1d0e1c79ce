# Runs as a script: writes the output of `PROGRAM completion bash` to
# OUTPUT, whole or not at all.
#   -DPROGRAM=<protkit> -DOUTPUT=<file>
get_filename_component(dir ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${dir})
execute_process(COMMAND ${PROGRAM} completion bash OUTPUT_FILE ${OUTPUT}.new RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(REMOVE ${OUTPUT}.new)
  message(FATAL_ERROR "${PROGRAM} completion bash failed (${rc})")
endif()
file(RENAME ${OUTPUT}.new ${OUTPUT})
