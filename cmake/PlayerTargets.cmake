# Helpers that turn a library folder into a target and its tests/ folder into a test executable.
include(GoogleTest)

# player_library(<name> [DIR <dir>] [DEPS <targets...>])
# Every .cpp under DIR (default: the current source dir), except those under tests/ and fuzz/, builds the
# library.
# A folder with no sources yet becomes an interface library so dependents still configure.
function(player_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS;TEST_DEPS;TEST_LABELS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.c)
  list(FILTER sources EXCLUDE REGEX "/(tests|fuzz)/")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  player_tests(${name} DIR ${ARG_DIR}/tests DEPS ${name} ${ARG_TEST_DEPS} LABELS ${ARG_TEST_LABELS})
endfunction()

# player_tests(<name> DIR <dir> DEPS <targets...>): one test executable per tests/ folder; each test case
# runs as its own CTest test, so cases are isolated (fresh HOME and XDG folders) and run in parallel.
function(player_tests name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS;LABELS" ${ARGN})
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(NOT tests)
    return()
  endif()
  add_executable(${name}_tests ${tests})
  target_link_libraries(${name}_tests PRIVATE ${ARG_DEPS} player_testsupport GTest::gmock)
  set(labels ${name})
  if(ARG_LABELS)
    list(APPEND labels ${ARG_LABELS})
  endif()
  gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}" TIMEOUT 120)
endfunction()
