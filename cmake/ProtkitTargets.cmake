# Helpers that give every target the same flags, headers and install rules.
#
#   protkit_flags(target)                 warnings and, with PROTKIT_SANITIZE or PROTKIT_TSAN, the sanitizers
#   protkit_library(name HEADERS h... SOURCES s... [LINK l...] [PRIVATE_LINK l...]
#                   [DESCRIPTION text])
#       an installed library, alias protkit::name, its public headers copied to
#       <build>/include/protkit/ (so in-tree users write #include <protkit/h>),
#       installed to <prefix>/include/protkit/, and a pkg-config module.
#       The file is libprotkit_name (no double prefix for a name that already starts with protkit_) and
#       the pkg-config module protkit_name.pc, so neither clashes with another
#       project's in a shared library folder. Only what the public headers
#       declare is exported; every other symbol is hidden. LINK libraries are
#       part of the interface (Requires in pkg-config), PRIVATE_LINK ones only
#       of the implementation (Requires.private / Libs.private): the pkg-config
#       file is made from the links.
#   protkit_program(name SOURCES s... [LINK l...])   an installed program
#
# Installed programs find the libraries through the run path $ORIGIN/../lib
# and libraries each other through $ORIGIN, so an installed tree (or an
# unpacked Debian package) works wherever it is put. The install rules fall
# into two components: "libraries" (libraries, headers, CMake and pkg-config
# files) and "programs".

include(${CMAKE_CURRENT_LIST_DIR}/ProtkitNames.cmake)

# pkg-config files find the prefix from their own place, so an installed tree can be moved.
file(RELATIVE_PATH PC_UP_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
file(RELATIVE_PATH PROTKIT_BIN_TO_LIB ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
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
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "DESCRIPTION" "HEADERS;SOURCES;LINK;PRIVATE_LINK")
  add_library(${name} ${ARG_SOURCES})
  add_library(protkit::${name} ALIAS ${name})
  protkit_flags(${name})
  protkit_file_name(file_name ${name})
  target_include_directories(${name}
    PUBLIC $<BUILD_INTERFACE:${PROTKIT_BUILD_INCLUDE}> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARG_LINK)
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
  endif()
  if(ARG_PRIVATE_LINK)
    target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_LINK})
  endif()
  set_target_properties(${name} PROPERTIES
    OUTPUT_NAME ${file_name}
    VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
    INSTALL_RPATH "$ORIGIN"
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    PROTKIT_DESCRIPTION "${ARG_DESCRIPTION}")
  target_compile_options(${name} PRIVATE
    "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${PROJECT_BINARY_DIR}/interface/${name}_interface.h>")
  protkit_add_headers(${name} ${ARG_HEADERS})
  get_target_property(type ${name} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    target_link_options(${name} PRIVATE "LINKER:--version-script=${PROJECT_SOURCE_DIR}/cmake/c_interface_only.map")
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/c_interface_only.map)
  elseif(type STREQUAL "STATIC_LIBRARY")
    # The library is C++ inside: a program linked by the C compiler needs
    # named what the C++ compiler adds of itself, its runtime and libm.
    target_link_libraries(${name} INTERFACE
      "$<$<NOT:$<LINK_LANGUAGE:CXX>>:stdc++>" "$<$<NOT:$<LINK_LANGUAGE:CXX>>:m>")
  endif()
  install(TARGETS ${name} EXPORT protkitTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libraries
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libraries
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT libraries)
  # The pkg-config file is written once every module has added its links
  # (ProtkitPackage.cmake), so that it lists all of them.
  set_property(GLOBAL APPEND PROPERTY PROTKIT_EXPORTED_LIBRARIES ${name})
endfunction()

# protkit_add_headers(name h...): more public headers of the library (paths
# relative to the current source folder), copied, installed and exported.
#
# The library is compiled with hidden visibility. Each of its C++ sources
# first sees its public headers under default visibility (a forced include),
# so every function and variable that they declare keeps the visibility of
# that first declaration and is exported, whatever the source file says.
function(protkit_add_headers name)
  foreach(h ${ARGN})
    get_filename_component(hname ${h} NAME)
    configure_file(${CMAKE_CURRENT_SOURCE_DIR}/${h} ${PROTKIT_BUILD_INCLUDE}/protkit/${hname} COPYONLY)
    install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/${h} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/protkit
            COMPONENT libraries)
    set_property(TARGET ${name} APPEND PROPERTY PROTKIT_PUBLIC_HEADERS ${PROTKIT_BUILD_INCLUDE}/protkit/${hname})
  endforeach()
  get_target_property(headers ${name} PROTKIT_PUBLIC_HEADERS)
  if(NOT headers)
    set(headers "")
  endif()
  set(text "/* Generated by protkit_library(): the C interface of ${name} is exported. */\n")
  string(APPEND text "#pragma GCC visibility push(default)\n")
  foreach(h ${headers})
    get_filename_component(hname ${h} NAME)
    string(APPEND text "#include <protkit/${hname}>\n")
  endforeach()
  string(APPEND text "#pragma GCC visibility pop\n")
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/interface/${name}_interface.h CONTENT "${text}" @ONLY)
endfunction()

function(protkit_program name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SOURCES;LINK")
  add_executable(${name} ${ARG_SOURCES})
  protkit_flags(${name})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARG_LINK)
    target_link_libraries(${name} PRIVATE ${ARG_LINK})
  endif()
  set_target_properties(${name} PROPERTIES INSTALL_RPATH "$ORIGIN/${PROTKIT_BIN_TO_LIB}")
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
endfunction()

# protkit_link_internals(target library [REPLACE source...]): builds the
# library's own object files into a test, for tests that reach the hidden
# internals; the test links the library's dependencies, not the library. The
# REPLACE sources (paths relative to the library's folder) are compiled into
# the test instead of their objects, so the test can build them with its own
# switches (a fault-injection hook, say).
function(protkit_link_internals target library)
  cmake_parse_arguments(PARSE_ARGV 2 ARG "" "" "REPLACE")
  get_target_property(library_dir ${library} SOURCE_DIR)
  set(objects $<TARGET_OBJECTS:${library}>)
  foreach(source ${ARG_REPLACE})
    # (a dot in the pattern matches itself, among others: good enough for file names)
    set(objects "$<FILTER:${objects},EXCLUDE,/${source}${CMAKE_CXX_OUTPUT_EXTENSION}$>")
    target_sources(${target} PRIVATE ${library_dir}/${source})
  endforeach()
  target_sources(${target} PRIVATE ${objects})
  target_link_libraries(${target} PRIVATE $<TARGET_PROPERTY:${library},LINK_LIBRARIES>)
  target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${library},INCLUDE_DIRECTORIES>)
  get_target_property(ipo ${library} INTERPROCEDURAL_OPTIMIZATION)
  if(ipo)
    set_property(TARGET ${target} PROPERTY INTERPROCEDURAL_OPTIMIZATION TRUE)
  endif()
endfunction()

# protkit_carried_libraries(out_var library...): for a program that carries
# the protkit libraries inside instead of loading them at start-up (each
# shared library loaded costs the dynamic loader its own mapping and
# relocations). With shared libraries, out_var names an archive of each
# library's own object code (the same objects, compiled once), linking the
# archives of the protkit libraries it uses and the outside libraries as the
# library does; with static libraries it names the libraries themselves.
function(protkit_carried_libraries out_var)
  set(result "")
  foreach(name ${ARGN})
    string(REGEX REPLACE "^protkit::" "" name "${name}")
    get_target_property(type ${name} TYPE)
    if(NOT type STREQUAL "SHARED_LIBRARY")
      list(APPEND result ${name})
      continue()
    endif()
    set(archive ${name}_carried)
    if(NOT TARGET ${archive})
      set(objects $<TARGET_OBJECTS:${name}>)
      get_target_property(sources ${name} SOURCES)
      foreach(source ${sources})
        if(source MATCHES "^\\$<TARGET_OBJECTS:")
          list(APPEND objects ${source})
        endif()
      endforeach()
      add_library(${archive} STATIC ${objects})
      set_target_properties(${archive} PROPERTIES LINKER_LANGUAGE CXX)
      get_target_property(ipo ${name} INTERPROCEDURAL_OPTIMIZATION)
      if(ipo)
        set_property(TARGET ${archive} PROPERTY INTERPROCEDURAL_OPTIMIZATION TRUE)
      endif()
      target_include_directories(${archive} INTERFACE $<TARGET_PROPERTY:${name},INTERFACE_INCLUDE_DIRECTORIES>)
      get_target_property(links ${name} LINK_LIBRARIES)
      set(carried_links "")
      foreach(link ${links})
        string(REGEX REPLACE "^protkit::" "" bare "${link}")
        if(TARGET ${bare})
          get_target_property(link_type ${bare} TYPE)
          get_property(exported GLOBAL PROPERTY PROTKIT_EXPORTED_LIBRARIES)
          if(bare IN_LIST exported)
            protkit_carried_libraries(inner ${bare})
            list(APPEND carried_links ${inner})
            continue()
          endif()
        endif()
        list(APPEND carried_links ${link})
      endforeach()
      target_link_libraries(${archive} INTERFACE ${carried_links})
    endif()
    list(APPEND result ${archive})
  endforeach()
  set(${out_var} ${result} PARENT_SCOPE)
endfunction()
