# What CTest runs in this build: every GoogleTest test as a test of its own, each black-box
# suite (pytest, on the built programs) as one test, and in the fuzz build each fuzz target.
# Names begin with the build's name (NLETTER_TEST_PREFIX, set by the presets), so that one
# CTest run over several builds tells them apart; labels say the kind:
#   unit     GoogleTest, beside the code        e2e      the program on a terminal
#   gui      windows on a virtual display       wine     the Windows build under Wine
#   fuzz     libFuzzer targets                  package  the packages a user downloads
# Fixtures: the Wine prefix and server (wine) and each build's virtual display (display) are
# set up once for the tests that need them and taken down after them.
#
#   ctest --preset quick                 for daily work: the Linux unit and terminal tests
#   ctest --preset linux -L e2e         one kind of one build
#   ctest --test-dir build -j2           everything the test command built (scripts/test.sh)

enable_testing()
set(NLETTER_TEST_PREFIX "" CACHE STRING "What the names of this build's tests begin with, such as linux.")
set(prefix ${NLETTER_TEST_PREFIX})

# No single test may run longer than this; a fuzz target's budget is its own.
set(NLETTER_TEST_TIMEOUT 120)
# The scratch folders of the black-box suites: in the build, never in the sources.
set(NLETTER_TEST_WORK ${CMAKE_BINARY_DIR}/test-work)
file(MAKE_DIRECTORY ${NLETTER_TEST_WORK})

# Debian's own Python: it has pytest (python3-pytest); another one on the PATH may not.
set(NLETTER_PYTHON /usr/bin/python3 CACHE FILEPATH "The Python that runs the black-box suites")

# The Windows programs run under Wine, from a prefix of the build folder's own.
set(running_windows FALSE)
if(WIN32 AND CMAKE_CROSSCOMPILING AND CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(running_windows TRUE)
  set(NLETTER_WINE_ROOT ${CMAKE_SOURCE_DIR}/build/wine CACHE PATH "Where Wine keeps its prefix, home and temporary folder")
  set(wine_exec ${CMAKE_SOURCE_DIR}/scripts/wine-env.sh exec)
endif()

# The builds a suite may name in its "builds=": the Linux build, the Linux build with the
# sanitizers, the 64-bit Windows build (under Wine). This build is at most one of them.
set(this_build "")
if(NLETTER_TESTS AND NOT WIN32)
  if(NLETTER_SANITIZE)
    set(this_build sanitize)
  else()
    set(this_build linux)
  endif()
elseif(NLETTER_TESTS AND running_windows)
  set(this_build windows)
endif()
set(known_builds linux sanitize windows)
# The fixtures a suite may name: this build's virtual display, the shared Wine prefix, the
# installer's prefix of its own, the packages the Linux build makes.
set(known_fixtures display wine wine-installer packages)
set(known_keys builds labels fixtures locks args timeout cases)
foreach(known builds fixtures keys)
  list(JOIN known_${known} ", " known_${known}_text)
endforeach()
set(installer_root ${CMAKE_SOURCE_DIR}/build/wine-installer)

# One test of a suite: nletter_suite(NAME FILE LABELS... [FIXTURES f...] [LOCKS r...] [ARGS a...]
# [TIMEOUT seconds]). The fixture and the lock "display" are this build's display.
function(nletter_suite name file)
  cmake_parse_arguments(SUITE "" "TIMEOUT" "LABELS;FIXTURES;LOCKS;ARGS" ${ARGN})
  set(work ${NLETTER_TEST_WORK}/${name})
  file(MAKE_DIRECTORY ${work})
  # What pytest makes of each case, read by scripts/test.sh for its count of cases.
  set(results ${CMAKE_BINARY_DIR}/test-results/${prefix}${name}.xml)
  add_test(NAME ${prefix}${name}
    COMMAND ${NLETTER_PYTHON} -m pytest -c ${CMAKE_SOURCE_DIR}/tests/pytest.ini
      --build-dir=${CMAKE_BINARY_DIR} --junitxml=${results} ${SUITE_ARGS} ${file}
    WORKING_DIRECTORY ${work})
  # Each test keeps its screenshots in a folder of its own: two tests of one file (gui.boxes and
  # gui.boxes.managed), or of two builds, running at once would otherwise take and remove files
  # of the same names.
  set(environment PYTHONDONTWRITEBYTECODE=1 NLETTER_ARTIFACTS=${CMAKE_SOURCE_DIR}/build/artifacts/${prefix}${name}
    NLETTER_DIST_DIR=${CMAKE_SOURCE_DIR}/dist)
  if(running_windows)
    list(APPEND environment NLETTER_WINE_ROOT=${NLETTER_WINE_ROOT})
  endif()
  if("display" IN_LIST SUITE_FIXTURES)
    list(APPEND environment NLETTER_DISPLAY_FILE=${CMAKE_BINARY_DIR}/display/name)
  endif()
  if("wine-installer" IN_LIST SUITE_FIXTURES)
    list(APPEND environment NLETTER_WINE_INSTALLER_ROOT=${installer_root})
  endif()
  list(TRANSFORM SUITE_FIXTURES REPLACE "^display$" "${prefix}display")
  list(TRANSFORM SUITE_LOCKS REPLACE "^display$" "${prefix}display")
  if(NOT SUITE_TIMEOUT)
    set(SUITE_TIMEOUT ${NLETTER_TEST_TIMEOUT})
  endif()
  set_tests_properties(${prefix}${name} PROPERTIES
    LABELS "${SUITE_LABELS}" TIMEOUT ${SUITE_TIMEOUT} ENVIRONMENT "${environment}"
    FIXTURES_REQUIRED "${SUITE_FIXTURES}" RESOURCE_LOCK "${SUITE_LOCKS}")
endfunction()

# Registers the tests one suite file asks for, in "# ctest:" lines (see "The black-box suites"
# below); sets `fixtures` in the caller to the fixtures they need in this build.
function(nletter_suites_of file)
  file(STRINGS ${file} lines REGEX "^# ctest:")
  if(NOT lines)
    message(FATAL_ERROR "${file} says nowhere where it runs: give it \"# ctest:\" lines at its top "
      "(cmake/tests.cmake, \"The black-box suites\")")
  endif()
  set(tests "")
  set(test "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^# ctest:[ ]*" "" line "${line}")
    string(REGEX MATCHALL "[^ ]+" words "${line}")
    foreach(word IN LISTS words)
      if(NOT word MATCHES "^([a-z]+)=(.*)$")
        # A word without "=" names the next test.
        set(test ${word})
        list(APPEND tests ${test})
        continue()
      endif()
      set(key ${CMAKE_MATCH_1})
      string(REPLACE "," ";" value "${CMAKE_MATCH_2}")
      if(NOT test)
        message(FATAL_ERROR "${file}: \"${word}\" before the name of a test")
      elseif(NOT key IN_LIST known_keys)
        message(FATAL_ERROR "${file}: \"${key}\" is none of ${known_keys_text}")
      endif()
      list(APPEND ${test}_${key} ${value})
    endforeach()
  endforeach()
  set(needed ${fixtures})
  foreach(test IN LISTS tests)
    foreach(key builds labels)
      if(NOT ${test}_${key})
        message(FATAL_ERROR "${file}: the test ${test} has no ${key}=")
      endif()
    endforeach()
    foreach(build IN LISTS ${test}_builds)
      if(NOT build IN_LIST known_builds)
        message(FATAL_ERROR "${file}: the test ${test} runs in \"${build}\", none of ${known_builds_text}")
      endif()
    endforeach()
    foreach(fixture IN LISTS ${test}_fixtures)
      if(NOT fixture IN_LIST known_fixtures)
        message(FATAL_ERROR "${file}: the test ${test} needs \"${fixture}\", none of ${known_fixtures_text}")
      endif()
    endforeach()
    if(NOT this_build IN_LIST ${test}_builds)
      continue()
    endif()
    set(options LABELS ${${test}_labels} FIXTURES ${${test}_fixtures} LOCKS ${${test}_locks}
      TIMEOUT ${${test}_timeout})
    list(APPEND needed ${${test}_fixtures})
    if(NOT ${test}_cases)
      nletter_suite(${test} ${file} ${options} ARGS ${${test}_args})
    endif()
    list(JOIN ${test}_cases "," cases)
    foreach(case IN LISTS ${test}_cases)
      nletter_suite(${test}.${case} ${file} ${options} ARGS ${${test}_args} --cases=${cases} --case=${case})
    endforeach()
  endforeach()
  set(fixtures ${needed} PARENT_SCOPE)
endfunction()

# A fixture set up once for the tests that require FIXTURE and taken down after them:
# nletter_fixture(NAME FIXTURE LABEL START_SECONDS START command... STOP command... [ENV VAR=VALUE...])
# adds NAME.start and NAME.stop (a minute for the stop).
function(nletter_fixture name fixture label start_seconds)
  cmake_parse_arguments(FIXTURE "" "" "START;STOP;ENV" ${ARGN})
  add_test(NAME ${prefix}${name}.start COMMAND ${FIXTURE_START})
  add_test(NAME ${prefix}${name}.stop COMMAND ${FIXTURE_STOP})
  set_tests_properties(${prefix}${name}.start PROPERTIES FIXTURES_SETUP ${fixture} LABELS ${label}
    TIMEOUT ${start_seconds} ENVIRONMENT "${FIXTURE_ENV}")
  set_tests_properties(${prefix}${name}.stop PROPERTIES FIXTURES_CLEANUP ${fixture} LABELS ${label}
    TIMEOUT 60 ENVIRONMENT "${FIXTURE_ENV}")
endfunction()

if(NLETTER_TESTS AND (NOT WIN32 OR running_windows))
  include(GoogleTest)
  set(unit_properties TIMEOUT ${NLETTER_TEST_TIMEOUT})
  if(running_windows)
    set_target_properties(nletter_tests PROPERTIES CROSSCOMPILING_EMULATOR "${wine_exec}")
    list(APPEND unit_properties LABELS unit FIXTURES_REQUIRED wine ENVIRONMENT NLETTER_WINE_ROOT=${NLETTER_WINE_ROOT})
  else()
    list(APPEND unit_properties LABELS unit)
  endif()
  # The list of tests is asked for when CTest runs (under Wine it cannot be asked at build time).
  # A parametrised test is named by its parameter's own name (/avx2), without its value.
  gtest_discover_tests(nletter_tests TEST_PREFIX "${prefix}" DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    NO_PRETTY_VALUES PROPERTIES ${unit_properties})
  if(running_windows)
    # The discovered tests' properties cannot hold a list (two labels): they get their second
    # label from a script CTest reads after the discovered list.
    set(labels_script ${CMAKE_BINARY_DIR}/wine_unit_labels.cmake)
    file(WRITE ${labels_script} "foreach(test IN LISTS nletter_tests_TESTS)\n"
      "  set_tests_properties(\"\${test}\" PROPERTIES LABELS \"unit;wine\")\n"
      "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_script})
  endif()

  if(running_windows)
    nletter_fixture(wine wine wine 300 START ${CMAKE_SOURCE_DIR}/scripts/wine-env.sh start
      STOP ${CMAKE_SOURCE_DIR}/scripts/wine-env.sh stop ENV NLETTER_WINE_ROOT=${NLETTER_WINE_ROOT})
  endif()
endif()

# --- The black-box suites -----------------------------------------------------------------------
# Each tests/test_*.py says itself which tests it is, in "# ctest:" lines at its top: a name
# begins a test (its CTest name is the build's prefix and the name), the key=value words after
# it, on its line and the lines that follow, say how it runs; a list is written with commas.
#   builds=    where it runs: linux (the Linux build), sanitize (the same with the sanitizers),
#              windows (the 64-bit Windows build, under Wine)
#   labels=    its kinds (the list at the top of this file)
#   fixtures=  what must be set up first: display (the build's virtual display), wine (the
#              shared Wine prefix and server), wine-installer (the installer's own prefix),
#              packages (the packages, made by the Linux build)
#   locks=     what it takes turns on with other tests: display (the build's display), or a name
#   args=      pytest's arguments besides the suite's file and the build
#   timeout=   its time limit in seconds, when not the usual one
#   cases=     one test NAME.CASE each, of the cases whose names hold CASE; a case whose name
#              holds none of them, or two, stops each of those tests
# For example:
#   # ctest: e2e.terminal builds=linux,sanitize labels=e2e
# A suite file without such lines, or with a key, a build or a fixture not listed here, stops
# the configure step; a test of no case fails (pytest: exit 5).
file(GLOB suite_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/test_*.py)
set(fixtures "")
foreach(file IN LISTS suite_files)
  nletter_suites_of(${file})
endforeach()
# A file that asks for tests but that pytest's test_*.py would not find: a renamed suite.
file(GLOB python_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*.py)
foreach(file IN LISTS python_files)
  get_filename_component(name ${file} NAME)
  if(NOT name MATCHES "^test_.*\\.py$")
    file(STRINGS ${file} lines REGEX "^# ctest:")
    if(lines)
      message(FATAL_ERROR "${file} has \"# ctest:\" lines, but only tests/test_*.py are suites: rename it")
    endif()
  endif()
endforeach()

if("display" IN_LIST fixtures)
  # The virtual display this build's window tests share; they take turns on it.
  set(display_script ${NLETTER_PYTHON} ${CMAKE_SOURCE_DIR}/tests/harness/display.py)
  nletter_fixture(display ${prefix}display gui 60 START ${display_script} start ${CMAKE_BINARY_DIR}/display
    STOP ${display_script} stop ${CMAKE_BINARY_DIR}/display ENV PYTHONDONTWRITEBYTECODE=1)
endif()
if(this_build STREQUAL linux)
  # The packages, made from the release builds (scripts/package.sh), for the suites that install
  # them.
  add_test(NAME ${prefix}package.make COMMAND ${CMAKE_SOURCE_DIR}/scripts/package.sh
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(${prefix}package.make PROPERTIES FIXTURES_SETUP packages LABELS package
    TIMEOUT ${NLETTER_TEST_TIMEOUT})
endif()
if("wine-installer" IN_LIST fixtures)
  # The installer's prefix, made fresh for each run: installing changes the prefix.
  nletter_fixture(wine-installer wine-installer wine 300 START ${CMAKE_SOURCE_DIR}/scripts/wine-env.sh fresh
    STOP ${CMAKE_SOURCE_DIR}/scripts/wine-env.sh stop ENV NLETTER_WINE_ROOT=${installer_root})
endif()

# --- Fuzzing ------------------------------------------------------------------------------------
# Each target for a fixed time from its committed seeds; a finding fails it and leaves its input
# in the build's artifacts folder.
set(NLETTER_FUZZ_SECONDS 30 CACHE STRING "How long each fuzz target runs")
if(NLETTER_FUZZ)
  foreach(name ${NLETTER_FUZZERS})
    add_test(NAME ${prefix}${name} COMMAND ${CMAKE_SOURCE_DIR}/tests/fuzz.sh $<TARGET_FILE:${name}> ${NLETTER_FUZZ_SECONDS})
    math(EXPR limit "${NLETTER_FUZZ_SECONDS} + 120")
    set_tests_properties(${prefix}${name} PROPERTIES LABELS fuzz TIMEOUT ${limit})
  endforeach()
endif()
