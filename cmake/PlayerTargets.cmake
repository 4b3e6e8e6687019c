# Helpers that turn a library folder into a target and its tests/ folder into a test executable.
include(GoogleTest)

# Precompiled headers: the standard library headers that most sources include (parsing them was about a
# third of each object's compile time), and gtest for test executables. Each target builds its own, so its
# flags always match; a target of a few compiler runs (sources, or batches of a unity build) would spend
# more on making it than it saves.
option(PLAYER_PCH "Precompile the common standard library and test headers" ON)
set(PLAYER_PCH_HEADERS <algorithm> <array> <atomic> <chrono> <cmath> <condition_variable> <cstddef>
  <cstdint> <cstdio> <cstdlib> <cstring> <filesystem> <fstream> <functional> <limits> <map> <memory>
  <mutex> <optional> <set> <sstream> <string> <string_view> <thread> <utility> <variant> <vector>)
function(player_precompile target)
  get_target_property(sources ${target} SOURCES)
  list(LENGTH sources count)
  set(least 8)
  if(PLAYER_UNITY)
    math(EXPR count "(${count} + ${PLAYER_UNITY_BATCH_SIZE} - 1) / ${PLAYER_UNITY_BATCH_SIZE}")
    set(least 3)
  endif()
  if(PLAYER_PCH AND count GREATER_EQUAL least)
    target_precompile_headers(${target} PRIVATE ${PLAYER_PCH_HEADERS} ${ARGN})
  endif()
endfunction()

# player_library(<name> [DIR <dir>] [DEPS <targets...>] [TEST_DEPS ...] [TEST_LABELS ...] [TEST_SOLO ...])
# Every .cpp under DIR (default: the current source dir), except those under tests/ and fuzz/, builds the
# library.
# A folder with no sources yet becomes an interface library so dependents still configure.
function(player_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS;TEST_DEPS;TEST_LABELS;TEST_SOLO" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.c)
  list(FILTER sources EXCLUDE REGEX "/(tests|fuzz)/")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    player_precompile(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  player_tests(${name} DIR ${ARG_DIR}/tests DEPS ${name} ${ARG_TEST_DEPS} LABELS ${ARG_TEST_LABELS}
    SOLO ${ARG_TEST_SOLO})
endfunction()

# player_shuffled_run(<test executable> LABELS <labels...> [SOLO <gtest patterns...>]): runs the executable
# whole, all its cases in one process in a shuffled order (<executable>.shuffled), so a case that depends on
# what an earlier case left behind fails. The cases named by SOLO (those that take over the whole process,
# e.g. by installing signal handlers) run only in their own processes. The order's seed comes from
# GTEST_RANDOM_SEED in the environment (the Makefile sets and prints it; unset, gtest picks one by time and
# prints it at the top of the run's output).
function(player_shuffled_run target)
  cmake_parse_arguments(ARG "" "" "LABELS;SOLO" ${ARGN})
  set(args --gtest_shuffle)
  if(ARG_SOLO)
    list(JOIN ARG_SOLO ":" solo)
    list(APPEND args "--gtest_filter=-${solo}")
  endif()
  add_test(NAME ${target}.shuffled COMMAND ${target} ${args})
  set_tests_properties(${target}.shuffled PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT 600)
endfunction()

# player_tests(<name> DIR <dir> DEPS <targets...> [LABELS ...] [SOLO <gtest patterns...>]): one test
# executable per tests/ folder; each test case runs as its own CTest test, so cases are isolated (fresh
# HOME and XDG folders) and run in parallel; the executable also runs whole and shuffled (above).
function(player_tests name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS;LABELS;SOLO" ${ARGN})
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(NOT tests)
    return()
  endif()
  add_executable(${name}_tests ${tests})
  target_link_libraries(${name}_tests PRIVATE ${ARG_DEPS} player_testsupport GTest::gmock)
  player_precompile(${name}_tests <gtest/gtest.h> <gmock/gmock.h>)
  set(labels ${name})
  if(ARG_LABELS)
    list(APPEND labels ${ARG_LABELS})
  endif()
  gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}" TIMEOUT 120)
  player_shuffled_run(${name}_tests LABELS ${labels} SOLO ${ARG_SOLO})
endfunction()

# player_display_tests(<test executable> [SHUFFLED]): the cases of an executable that shows windows,
# labelled "gui"; each case (and with SHUFFLED a shuffled whole run) runs on a virtual X server of its own
# (scripts/own-display), so parallel cases never take each other's focus or close each other's popups.
function(player_display_tests target)
  cmake_parse_arguments(ARG "SHUFFLED" "" "" ${ARGN})
  set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/own-display)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS gui TIMEOUT 120)
  if(ARG_SHUFFLED)
    player_shuffled_run(${target} LABELS gui)
  endif()
  player_precompile(${target} <gtest/gtest.h> <gmock/gmock.h>)
endfunction()
