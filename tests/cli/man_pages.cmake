# Runs as a script: every manual page the build made renders with `man -l`
# without a warning, names its program and holds its help text; there is one
# for protkit, for each subcommand that `protkit --help` lists and for each
# file tool; and installing the programs puts them into share/man/man1.
#
#   -DPROTKIT=<built protkit> -DMAN=<build>/man/man1 -DTOOLS="a|b" -DBUILD_DIR -DWORK_DIR
cmake_policy(VERSION 3.25)
string(REPLACE "|" ";" TOOLS "${TOOLS}")
execute_process(COMMAND ${PROTKIT} --help OUTPUT_VARIABLE main RESULT_VARIABLE rc)
string(FIND "${main}" "\nSubcommands:\n" at)
if(NOT rc EQUAL 0 OR at EQUAL -1)
  message(FATAL_ERROR "protkit --help failed (${rc}) or lists no subcommands")
endif()
string(SUBSTRING "${main}" ${at} -1 table)
string(REGEX MATCHALL "\n  [a-z][a-z0-9-]*  " names "${table}")
set(pages protkit)
foreach(name ${names})
  string(STRIP "${name}" name)
  list(APPEND pages protkit-${name})
endforeach()
list(APPEND pages ${TOOLS})
if(NOT "protkit-sasa" IN_LIST pages)
  message(FATAL_ERROR "no page for protkit sasa among ${pages}")
endif()

file(GLOB made RELATIVE ${MAN} ${MAN}/*.1)  # (beside each, its .1.gz)
list(LENGTH pages npages)
list(LENGTH made nmade)
if(NOT npages EQUAL nmade)
  message(FATAL_ERROR "expected the pages ${pages}, the build made ${made}")
endif()

foreach(page ${pages})
  if(NOT EXISTS ${MAN}/${page}.1)
    message(FATAL_ERROR "no manual page ${MAN}/${page}.1")
  endif()
  # --warnings makes groff report what it could not set; -E ascii keeps
  # the hyphens plain for the comparisons below.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=80 MAN_KEEP_FORMATTING= LC_ALL=C.UTF-8
                          man --warnings -E ascii -l ${MAN}/${page}.1
                  OUTPUT_VARIABLE text ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
    message(FATAL_ERROR "man -l ${page}.1 failed (${rc}):\n${err}")
  endif()
  string(TOUPPER "${page}" upper)
  if(NOT text MATCHES "NAME\n +${page} +- ")
    message(FATAL_ERROR "man -l ${page}.1 does not name ${page}:\n${text}")
  endif()
  foreach(part "${upper}(1)" "SYNOPSIS" "DESCRIPTION" "Usage: " "SEE ALSO")
    string(FIND "${text}" "${part}" found)
    if(found EQUAL -1)
      message(FATAL_ERROR "man -l ${page}.1 does not show '${part}':\n${text}")
    endif()
  endforeach()
endforeach()

# The install rule: the programs' component brings the pages.
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --component programs --prefix ${WORK_DIR}
                OUTPUT_QUIET ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install --component programs failed (${rc}):\n${err}")
endif()
foreach(page ${pages})
  set(installed ${WORK_DIR}/share/man/man1/${page}.1.gz)
  if(NOT EXISTS ${installed})
    message(FATAL_ERROR "installing the programs did not install share/man/man1/${page}.1.gz")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=80 LC_ALL=C.UTF-8 man -E ascii -l ${installed}
                  OUTPUT_VARIABLE text ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT text MATCHES "NAME\n +${page} +- ")
    message(FATAL_ERROR "man -l ${installed} failed (${rc}):\n${err}\n${text}")
  endif()
endforeach()
