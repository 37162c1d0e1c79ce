# protkit_file_name(var target): the name of a protkit library on disk and in
# pkg-config: libprotkit_superpose and protkit_superpose.pc for the target
# superpose; a target already named protkit_x keeps its name (no double prefix). Also
# read by the package tests, in script mode.
function(protkit_file_name var target)
  if(target MATCHES "^protkit_")
    set(${var} ${target} PARENT_SCOPE)
  else()
    set(${var} protkit_${target} PARENT_SCOPE)
  endif()
endfunction()
