# Helpers shared by every folder of the build.

# The libraries a test or benchmark may need; each folder appends itself.
set_property(GLOBAL PROPERTY KV_LIBRARIES "")

# kv_subsystem(NAME [DEPENDS lib...]): a static library from every .cpp in
# the current folder, with the repository root as include path.
function(kv_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  set_property(GLOBAL APPEND PROPERTY KV_LIBRARIES ${name})
endfunction()

# kv_test(NAME SOURCES... [LABELS label...]): a GoogleTest program linked
# against every library of the project; its cases are registered with CTest.
function(kv_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LABELS;LIBS" ${ARGN})
  get_property(libs GLOBAL PROPERTY KV_LIBRARIES)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${libs} ${ARG_LIBS} GTest::gtest_main GTest::gmock Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set(props ENVIRONMENT "KV_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

# kv_bench(NAME SOURCES...): a Google Benchmark program in build/bench.
function(kv_bench name)
  get_property(libs GLOBAL PROPERTY KV_LIBRARIES)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE ${libs} benchmark::benchmark_main Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# kv_python_sanitizer_env(VAR): appends to VAR what a Python test needs in its
# environment to load libraries built with the sanitizers: an instrumented
# library loaded into an uninstrumented interpreter needs the sanitizer
# runtime first in the process, and the C++ runtime loaded with it so that
# its exception interceptors find what they wrap. The interpreter's own
# allocations are not ours to account for.
function(kv_python_sanitizer_env var)
  if(KV_SANITIZE MATCHES "address")
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
                    OUTPUT_VARIABLE asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++.so
                    OUTPUT_VARIABLE cxx_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(${var} ${${var}} "LD_PRELOAD=${asan_runtime}:${cxx_runtime}" "ASAN_OPTIONS=detect_leaks=0" PARENT_SCOPE)
  endif()
endfunction()
