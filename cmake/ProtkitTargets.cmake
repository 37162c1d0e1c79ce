# Helpers that give every target the same flags, headers and install rules.
#
#   protkit_flags(target)                 warnings and, with PROTKIT_SANITIZE or PROTKIT_TSAN, the sanitizers
#   protkit_library(name HEADERS h... SOURCES s... [LINK l...] [PRIVATE_LINK l...] [DESCRIPTION text])
#       an installed library, alias protkit::name, its public headers copied to
#       <build>/include/protkit/ (so in-tree users write #include <protkit/h>),
#       installed to <prefix>/include/protkit/, and a pkg-config file name.pc
#   protkit_program(name SOURCES s... [LINK l...])   an installed program

# pkg-config files find the prefix from their own place, so an installed tree can be moved.
file(RELATIVE_PATH PC_UP_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
set(PROTKIT_BUILD_INCLUDE ${PROJECT_BINARY_DIR}/include)
file(MAKE_DIRECTORY ${PROTKIT_BUILD_INCLUDE}/protkit)
set_property(GLOBAL PROPERTY PROTKIT_EXPORTED_LIBRARIES "")

function(protkit_flags target)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:C,CXX>:-Wall -Wextra>)
  if(PROTKIT_SANITIZE)
    target_compile_options(${target} PRIVATE
      -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(PROTKIT_TSAN)
    target_compile_options(${target} PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=thread)
  endif()
endfunction()

function(protkit_library name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "DESCRIPTION" "HEADERS;SOURCES;LINK;PRIVATE_LINK;REQUIRES")
  add_library(${name} ${ARG_SOURCES})
  add_library(protkit::${name} ALIAS ${name})
  protkit_flags(${name})
  target_include_directories(${name}
    PUBLIC $<BUILD_INTERFACE:${PROTKIT_BUILD_INCLUDE}> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARG_LINK)
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
  endif()
  if(ARG_PRIVATE_LINK)
    target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_LINK})
  endif()
  set_target_properties(${name} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
  foreach(h ${ARG_HEADERS})
    get_filename_component(hname ${h} NAME)
    configure_file(${CMAKE_CURRENT_SOURCE_DIR}/${h} ${PROTKIT_BUILD_INCLUDE}/protkit/${hname} COPYONLY)
    install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/${h} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/protkit)
  endforeach()
  install(TARGETS ${name} EXPORT protkitTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # pkg-config: Requires lists the protkit libraries this one is linked against.
  set(PC_NAME ${name})
  set(PC_DESCRIPTION "${ARG_DESCRIPTION}")
  string(REPLACE ";" " " PC_REQUIRES "${ARG_REQUIRES}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/protkit-module.pc.in ${PROJECT_BINARY_DIR}/pkgconfig/${name}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/${name}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
  set_property(GLOBAL APPEND PROPERTY PROTKIT_EXPORTED_LIBRARIES ${name})
endfunction()

function(protkit_program name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SOURCES;LINK")
  add_executable(${name} ${ARG_SOURCES})
  protkit_flags(${name})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARG_LINK)
    target_link_libraries(${name} PRIVATE ${ARG_LINK})
  endif()
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()
