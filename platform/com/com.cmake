# The COM runtime's build fragment: the type-library generator as a function
# every library with a description uses.

set(KV_TYPELIB_GENERATOR ${CMAKE_CURRENT_LIST_DIR}/gen/typelibgen.py CACHE INTERNAL "")

# kv_typelib(NAME DESCRIPTION file [OUTPUT_DIR dir])
# Generates dir/typelib/NAME.h, NAME.cpp and NAME_typelib.py from the
# description (dir defaults to the build tree's root, which is on kvrt's
# include path, so code includes "typelib/NAME.h"). Sets NAME_SOURCES (the
# .cpp to compile), NAME_HEADER and NAME_PYTHON in the caller's scope, and a
# target NAME_typelib_generated.
function(kv_typelib name)
  cmake_parse_arguments(ARG "" "DESCRIPTION;OUTPUT_DIR" "" ${ARGN})
  if(NOT ARG_DESCRIPTION)
    message(FATAL_ERROR "kv_typelib(${name}): DESCRIPTION is required")
  endif()
  if(NOT ARG_OUTPUT_DIR)
    set(ARG_OUTPUT_DIR ${PROJECT_BINARY_DIR})
  endif()
  set(out ${ARG_OUTPUT_DIR}/typelib)
  set(outputs ${out}/${name}.h ${out}/${name}.cpp ${out}/${name}_typelib.py)
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${Python3_EXECUTABLE} ${KV_TYPELIB_GENERATOR} ${ARG_DESCRIPTION} ${ARG_OUTPUT_DIR} ${name}
    DEPENDS ${KV_TYPELIB_GENERATOR} ${ARG_DESCRIPTION}
    COMMENT "Generating the ${name} type library"
    VERBATIM)
  add_custom_target(${name}_typelib_generated DEPENDS ${outputs})
  # The package installs the type libraries made outside the tests.
  set_property(GLOBAL APPEND PROPERTY KV_TYPELIBS "${name}|${ARG_DESCRIPTION}|${ARG_OUTPUT_DIR}|${CMAKE_CURRENT_SOURCE_DIR}")
  set(${name}_SOURCES ${out}/${name}.cpp PARENT_SCOPE)
  set(${name}_HEADER ${out}/${name}.h PARENT_SCOPE)
  set(${name}_PYTHON ${out}/${name}_typelib.py PARENT_SCOPE)
endfunction()

# The standard font object's dispatch interface lives in the runtime.
kv_typelib(kvStdFont DESCRIPTION ${CMAKE_CURRENT_LIST_DIR}/StdFont.tlx)
target_sources(kvrt PRIVATE ${kvStdFont_SOURCES})
add_dependencies(kvrt kvStdFont_typelib_generated)
