# Runs as a script: installs the build into a scratch prefix and uses it as a
# user would, with an empty environment: the front end, one of the file
# tools, and C programs that each link one library. Then the prefix is moved
# to another folder and all of it is done again. Every installed header
# compiles as C11 with -pedantic, on its own and with all the others.
#
#   -DBUILD_DIR -DWORK_DIR -DSOURCE_DIR -DLIBRARIES=a,b -DCONSUMER_DIR -DCONSUMERS=a,b
#   -DC_COMPILER -DLIBDIR -DPROTKIT=<built protkit> -DTOOL=<built blockpick>
#   -DSAMPLE=<a PDB file> -DALIGNMENT=<an alignment file>
include(${CMAKE_CURRENT_LIST_DIR}/package_checks.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
if(NOT EXISTS ${prefix}/share/doc/protkit/LICENSE)
  message(FATAL_ERROR "cmake --install put no share/doc/protkit/LICENSE into ${prefix}")
endif()
# Tab completion as bash-completion loads it from the prefix.
set(completions ${prefix}/share/bash-completion/completions)
run(bash ${CMAKE_CURRENT_LIST_DIR}/completion_test.sh ${completions}/protkit ${completions}/blockpick)

# The headers, each on its own (so each includes what it needs) and all at once.
file(GLOB headers RELATIVE ${prefix}/include ${prefix}/include/protkit/*.h)
if(NOT headers)
  message(FATAL_ERROR "no headers installed in ${prefix}/include/protkit")
endif()
set(all "")
foreach(h ${headers})
  get_filename_component(name ${h} NAME_WE)
  file(WRITE ${WORK_DIR}/headers/${name}.c "#include <${h}>\nint main(void) { return 0; }\n")
  run(${C_COMPILER} -std=c11 -pedantic -Wall -Wextra -Werror -fsyntax-only
      -I${prefix}/include ${WORK_DIR}/headers/${name}.c)
  string(APPEND all "#include <${h}>\n")
endforeach()
file(WRITE ${WORK_DIR}/headers/all.c "${all}int main(void) { return 0; }\n")
run(${C_COMPILER} -std=c11 -pedantic -Wall -Wextra -Werror -fsyntax-only
    -I${prefix}/include ${WORK_DIR}/headers/all.c)

# check_installed(prefix tag): the installed programs do what the built ones
# do, and the consumers link and run.
function(check_installed prefix tag)
  get_filename_component(tool ${TOOL} NAME)
  set(dir ${WORK_DIR}/${tag}-runs)
  same_run("protkit --version" ${dir}/built ${dir}/installed ""
           "${PROTKIT} --version" "${prefix}/bin/protkit --version")
  same_run("protkit info" ${dir}/built ${dir}/installed ""
           "${PROTKIT} info ${SAMPLE}" "${prefix}/bin/protkit info ${SAMPLE}")
  same_run(${tool} ${dir}/built ${dir}/installed "seed.aln"
           "${TOOL} ${ALIGNMENT}" "${prefix}/bin/${tool} ${ALIGNMENT}")
  check_consumers(${prefix} ${tag})
endfunction()

check_installed(${prefix} installed)

# The same tree in another place: nothing in it may point back to the first.
set(moved ${WORK_DIR}/elsewhere/protkit)
file(MAKE_DIRECTORY ${WORK_DIR}/elsewhere)
file(RENAME ${prefix} ${moved})
check_installed(${moved} moved)
