# Bash completion, installed where bash-completion looks for it
# (share/bash-completion/completions/<program>): the script of protkit is
# written at build time by the built program from its own table of
# subcommands and options (`protkit completion bash`), so it always matches
# the program; the four file tools share one small script.
set(PROTKIT_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
if(TARGET protkit)
  set(PROTKIT_COMPLETION_SCRIPT ${PROJECT_BINARY_DIR}/completion/protkit)
  add_custom_command(OUTPUT ${PROTKIT_COMPLETION_SCRIPT}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:protkit> -DOUTPUT=${PROTKIT_COMPLETION_SCRIPT}
            -P ${CMAKE_CURRENT_LIST_DIR}/write_completion.cmake
    DEPENDS protkit ${CMAKE_CURRENT_LIST_DIR}/write_completion.cmake
    COMMENT "Writing the bash completion of protkit" VERBATIM)
  add_custom_target(protkit_completion ALL DEPENDS ${PROTKIT_COMPLETION_SCRIPT})
  install(FILES ${PROTKIT_COMPLETION_SCRIPT} DESTINATION ${PROTKIT_COMPLETION_DIR} COMPONENT programs)
endif()
foreach(tool blockpick blockcleave modelcleave textflip)
  if(TARGET ${tool})
    install(FILES ${PROJECT_SOURCE_DIR}/tools/completion.bash DESTINATION ${PROTKIT_COMPLETION_DIR}
            RENAME ${tool} COMPONENT programs)
  endif()
endforeach()
