# Writes the manual pages (roff) and the pages of the manual's command-line
# reference (Markdown) from the programs' own --help texts, so that neither
# can say other than the programs do. The subcommands are those that
# `protkit --help` lists.
#
#   cmake -DPROTKIT=bin/protkit -DTOOL_DIR=bin -DTOOLS="blockpick|..." -DMAN=man/man1
#         -DMD=docs/cli -DVERSION=0.1.0 -DSTAMP=file -P help_pages.cmake
string(REPLACE "|" ";" TOOLS "${TOOLS}")

# One line of what each file tool does, for the NAME section.
set(what_blockpick "copy the alignment block that holds the seed line")
set(what_blockcleave "split an alignment into its first block and the rest")
set(what_modelcleave "cut a PDB file after its first TER or ENDMOL line")
set(what_textflip "print the lines of a text file transposed into columns")

function(help_text program out)
  execute_process(COMMAND ${program} ${ARGN} --help OUTPUT_VARIABLE text
                  ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR text STREQUAL "")
    message(FATAL_ERROR "${program} ${ARGN} --help failed (${status}): ${err}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Text for roff's no-fill mode: backslashes escaped, and a line that starts
# with a dot or an apostrophe kept from being read as a request.
function(roff_text text_var out)
  set(text "${${text_var}}")
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# write_page(PAGE TITLE WHAT_VAR TEXT_VAR SEE_ALSO): PAGE.1 and PAGE.md.
function(write_page page title what_var text_var see_also)
  set(text "${${text_var}}")
  set(what "${${what_var}}")
  string(REGEX MATCH "(^|\n)Usage: ([^\n]*)" usage "${text}")
  set(usage "${CMAKE_MATCH_2}")
  roff_text(text body)
  roff_text(what what_roff)
  roff_text(usage usage_roff)
  string(REPLACE "-" "\\-" name_roff "${page}")
  string(TOUPPER "${page}" upper)
  file(WRITE ${MAN}/${page}.1
    ".TH \"${upper}\" 1 \"\" \"protkit ${VERSION}\" \"protkit manual\"\n"
    ".SH NAME\n${name_roff} \\- ${what_roff}\n"
    ".SH SYNOPSIS\n.nf\n${usage_roff}\n.fi\n"
    ".SH DESCRIPTION\n.nf\n${body}.fi\n"
    ".SH SEE ALSO\n${see_also}\n")
  # Installed compressed, as Debian's policy has manual pages.
  file(ARCHIVE_CREATE OUTPUT ${MAN}/${page}.1.gz PATHS ${MAN}/${page}.1 FORMAT raw
       COMPRESSION GZip COMPRESSION_LEVEL 9)
  file(WRITE ${MD}/${page}.md
    "# ${title}\n\n${what}\n\n```text\n${text}```\n")
endfunction()

file(REMOVE_RECURSE ${MAN} ${MD})
file(MAKE_DIRECTORY ${MAN} ${MD})

help_text(${PROTKIT} main)
string(FIND "${main}" "\nSubcommands:\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "protkit --help lists no subcommands")
endif()
string(SUBSTRING "${main}" ${at} -1 table)
string(REGEX MATCHALL "\n  [a-z][a-z0-9-]*  " names "${table}")
set(see_protkit "")
foreach(name ${names})
  string(STRIP "${name}" name)
  string(REGEX MATCH "\n  ${name} +([^\n]*)" line "${table}")
  # The first sentence, as the short description.
  string(REGEX REPLACE "\\. .*" "" what "${CMAKE_MATCH_1}")
  help_text(${PROTKIT} sub ${name})
  write_page(protkit-${name} "protkit ${name}" what sub ".BR protkit (1)")
  string(APPEND see_protkit ".BR protkit-${name} (1)\n")
endforeach()
string(REGEX MATCH "^protkit: ([^\n]*)" line "${main}")
string(REGEX REPLACE "\\.$" "" what "${CMAKE_MATCH_1}")
write_page(protkit "protkit" what main "${see_protkit}")

foreach(tool ${TOOLS})
  help_text(${TOOL_DIR}/${tool} text)
  write_page(${tool} "${tool}" what_${tool} text ".BR protkit (1)")
endforeach()
file(WRITE ${STAMP} "")
