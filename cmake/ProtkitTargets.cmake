# Helpers that give every target the same flags, headers and install rules.
#
#   protkit_flags(target)                 warnings and, with PROTKIT_SANITIZE or PROTKIT_TSAN, the sanitizers
#   protkit_library(name HEADERS h... SOURCES s... [OBJECTS objlib...] [LINK l...]
#                   [PRIVATE_LINK l...] [ON_DEMAND forwarders.cpp LOADS_ON_DEMAND l...]
#                   [DESCRIPTION text])
#       the object library name_objects, which compiles the SOURCES once (compile
#       settings of the library's own code go to it: target_compile_options(
#       name_objects ...)), and from its objects and those of the OBJECTS
#       libraries (code shared by several libraries, compiled once)
#       an installed library, alias protkit::name, its public headers copied to
#       <build>/include/protkit/ (so in-tree users write #include <protkit/h>),
#       installed to <prefix>/include/protkit/, and a pkg-config module.
#       The file is libprotkit_name (no double prefix for a name that already starts with protkit_) and
#       the pkg-config module protkit_name.pc, so neither clashes with another
#       project's in a shared library folder. Only what the public headers
#       declare with PROTKIT_API is exported; every other symbol is hidden. LINK libraries are
#       part of the interface (Requires in pkg-config), PRIVATE_LINK ones only
#       of the implementation (Requires.private / Libs.private): the pkg-config
#       file is made from the links. ON_DEMAND names the forwarders (beside the
#       library) that the protkit program links, with PROTKIT_LOAD_ON_DEMAND,
#       instead of the outside libraries LOADS_ON_DEMAND.
#   protkit_link_objects(target library...)   the libraries' objects linked into a
#       program (or a static library of one), with what they need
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
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "DESCRIPTION;ON_DEMAND"
                        "HEADERS;SOURCES;OBJECTS;LINK;PRIVATE_LINK;LOADS_ON_DEMAND")
  # The library's own code, compiled once.
  set(objects ${name}_objects)
  add_library(${objects} OBJECT ${ARG_SOURCES})
  protkit_flags(${objects})
  target_include_directories(${objects}
    PUBLIC $<BUILD_INTERFACE:${PROTKIT_BUILD_INCLUDE}>
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  set_target_properties(${objects} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

  # The library file, from those objects and the shared object libraries named.
  set(sources $<TARGET_OBJECTS:${objects}>)
  foreach(set ${ARG_OBJECTS})
    list(APPEND sources $<TARGET_OBJECTS:${set}>)
  endforeach()
  add_library(${name} ${sources})
  add_library(protkit::${name} ALIAS ${name})
  protkit_flags(${name})
  protkit_file_name(file_name ${name})
  target_include_directories(${name}
    PUBLIC $<BUILD_INTERFACE:${PROTKIT_BUILD_INCLUDE}> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  if(ARG_LINK)
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
  endif()
  if(ARG_PRIVATE_LINK)
    target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_LINK})
  endif()
  set_target_properties(${name} PROPERTIES
    OUTPUT_NAME ${file_name} LINKER_LANGUAGE CXX
    VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
    INSTALL_RPATH "$ORIGIN"
    PROTKIT_DESCRIPTION "${ARG_DESCRIPTION}")
  protkit_add_headers(${name} ${ARG_HEADERS})

  # What a program that carries the objects links besides (protkit_link_objects):
  # the other protkit libraries by name, the outside libraries as the
  # library links them, except those loaded on demand, whose forwarders
  # (ON_DEMAND, a source beside the library) come instead.
  set(protkit_depends "")
  set(program_links "")
  foreach(link ${ARG_LINK} ${ARG_PRIVATE_LINK})
    string(REGEX REPLACE "^protkit::" "" bare "${link}")
    get_property(exported GLOBAL PROPERTY PROTKIT_EXPORTED_LIBRARIES)
    if(bare IN_LIST exported)
      list(APPEND protkit_depends ${bare})
    elseif(PROTKIT_LOAD_ON_DEMAND AND ARG_ON_DEMAND AND link IN_LIST ARG_LOADS_ON_DEMAND)
      continue()
    else()
      list(APPEND program_links ${link})
    endif()
  endforeach()
  if(PROTKIT_LOAD_ON_DEMAND AND ARG_ON_DEMAND)
    protkit_on_demand_forwarders(${name}_on_demand ${ARG_ON_DEMAND})
    list(APPEND program_links ${name}_on_demand)
  endif()
  set_target_properties(${name} PROPERTIES
    PROTKIT_OBJECT_SETS "${objects};${ARG_OBJECTS}"
    PROTKIT_PROGRAM_LINKS "${program_links}"
    PROTKIT_DEPENDS "${protkit_depends}")

  get_target_property(type ${name} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    # libstdc++ declares its namespace with default visibility, so the
    # templates it instantiates in the library (std::map<std::string, ...>
    # and the like) would be exported whatever the export macro says; the
    # linker keeps every C++ name local.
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

# protkit_library_ipo(name): interprocedural optimisation for the library's
# objects, where it is on (PROTKIT_IPO) and the library shared: a static
# archive must hold plain object code, which any compiler and linker can
# take. Whatever links the objects links with it too (protkit_link_objects).
function(protkit_library_ipo name)
  if(NOT PROTKIT_IPO OR NOT BUILD_SHARED_LIBS)
    return()
  endif()
  include(CheckIPOSupported)
  check_ipo_supported(RESULT supported OUTPUT output LANGUAGES CXX)
  if(supported)
    set_property(TARGET ${name}_objects ${name} PROPERTY INTERPROCEDURAL_OPTIMIZATION TRUE)
  endif()
endfunction()

# protkit_add_headers(name h...): more public headers of the library (paths
# relative to the current source folder), copied, installed and listed for
# the exported-symbols test. What they declare with PROTKIT_API
# (protkit_api.h) is exported; everything else the library holds is hidden.
function(protkit_add_headers name)
  foreach(h ${ARGN})
    get_filename_component(hname ${h} NAME)
    configure_file(${CMAKE_CURRENT_SOURCE_DIR}/${h} ${PROTKIT_BUILD_INCLUDE}/protkit/${hname} COPYONLY)
    install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/${h} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/protkit
            COMPONENT libraries)
    set_property(TARGET ${name} APPEND PROPERTY PROTKIT_PUBLIC_HEADERS ${PROTKIT_BUILD_INCLUDE}/protkit/${hname})
  endforeach()
endfunction()

# protkit_link_objects(target library...): links the object code of the
# protkit libraries named, and of those they build on, into target (a
# program, or a static library of a program's), with what that code needs:
# the outside libraries, or their on-demand forwarders. The program then
# loads no protkit library at start-up. Consumers of target get the outside
# libraries with it.
function(protkit_link_objects target)
  set(pending ${ARGN})
  set(done "")
  while(pending)
    list(POP_FRONT pending name)
    string(REGEX REPLACE "^protkit::" "" name "${name}")
    if(name IN_LIST done)
      continue()
    endif()
    list(APPEND done ${name})
    get_target_property(depends ${name} PROTKIT_DEPENDS)
    if(depends)
      list(APPEND pending ${depends})
    endif()
  endwhile()
  foreach(name ${done})
    get_target_property(sets ${name} PROTKIT_OBJECT_SETS)
    get_target_property(links ${name} PROTKIT_PROGRAM_LINKS)
    target_link_libraries(${target} PUBLIC ${sets})
    if(links)
      target_link_libraries(${target} PUBLIC ${links})
    endif()
    get_target_property(ipo ${name} INTERPROCEDURAL_OPTIMIZATION)
    if(ipo)
      set_property(TARGET ${target} PROPERTY INTERPROCEDURAL_OPTIMIZATION TRUE)
    endif()
  endforeach()
endfunction()

# protkit_on_demand_forwarders(name source...): the forwarders of an outside
# library that a program loads when first called (base/library_on_demand.h).
function(protkit_on_demand_forwarders name)
  add_library(${name} OBJECT ${ARGN})
  protkit_flags(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/base ${CMAKE_CURRENT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${name} INTERFACE ${CMAKE_DL_LIBS})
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
  get_target_property(sets ${library} PROTKIT_OBJECT_SETS)
  foreach(set ${sets})
    set(objects $<TARGET_OBJECTS:${set}>)
    foreach(source ${ARG_REPLACE})
      # (a dot in the pattern matches itself, among others: good enough for file names)
      set(objects "$<FILTER:${objects},EXCLUDE,/${source}${CMAKE_CXX_OUTPUT_EXTENSION}$>")
    endforeach()
    target_sources(${target} PRIVATE ${objects})
  endforeach()
  foreach(source ${ARG_REPLACE})
    target_sources(${target} PRIVATE ${library_dir}/${source})
  endforeach()
  target_link_libraries(${target} PRIVATE $<TARGET_PROPERTY:${library},LINK_LIBRARIES>)
  target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${library}_objects,INCLUDE_DIRECTORIES>)
  get_target_property(ipo ${library} INTERPROCEDURAL_OPTIMIZATION)
  if(ipo)
    set_property(TARGET ${target} PROPERTY INTERPROCEDURAL_OPTIMIZATION TRUE)
  endif()
endfunction()
