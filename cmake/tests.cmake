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

# A black-box suite: nletter_suite(NAME FILE LABELS... [FIXTURES f...] [LOCKS r...] [ENV VAR=VALUE...])
function(nletter_suite name file)
  cmake_parse_arguments(SUITE "" "" "LABELS;FIXTURES;LOCKS;ARGS;ENV" ${ARGN})
  set(work ${NLETTER_TEST_WORK}/${name})
  file(MAKE_DIRECTORY ${work})
  if(NOT EXISTS ${CMAKE_SOURCE_DIR}/tests/${file})
    return()  # not written yet
  endif()
  add_test(NAME ${prefix}${name}
    COMMAND ${NLETTER_PYTHON} -m pytest -c ${CMAKE_SOURCE_DIR}/tests/pytest.ini
      --build-dir=${CMAKE_BINARY_DIR} ${SUITE_ARGS} ${CMAKE_SOURCE_DIR}/tests/${file}
    WORKING_DIRECTORY ${work})
  set(environment PYTHONDONTWRITEBYTECODE=1 NLETTER_ARTIFACTS=${CMAKE_SOURCE_DIR}/build/artifacts
    NLETTER_DIST_DIR=${CMAKE_SOURCE_DIR}/dist ${SUITE_ENV})
  if(running_windows)
    list(APPEND environment NLETTER_WINE_ROOT=${NLETTER_WINE_ROOT})
  endif()
  if("${prefix}display" IN_LIST SUITE_FIXTURES)
    list(APPEND environment NLETTER_DISPLAY_FILE=${CMAKE_BINARY_DIR}/display/name)
  endif()
  set_tests_properties(${prefix}${name} PROPERTIES
    LABELS "${SUITE_LABELS}" TIMEOUT ${NLETTER_TEST_TIMEOUT} ENVIRONMENT "${environment}"
    FIXTURES_REQUIRED "${SUITE_FIXTURES}" RESOURCE_LOCK "${SUITE_LOCKS}")
endfunction()

# The virtual display this build's window tests share; they take turns on it.
function(nletter_display_fixture)
  set(state ${CMAKE_BINARY_DIR}/display)
  add_test(NAME ${prefix}display.start
    COMMAND ${NLETTER_PYTHON} ${CMAKE_SOURCE_DIR}/tests/harness/display.py start ${state})
  add_test(NAME ${prefix}display.stop
    COMMAND ${NLETTER_PYTHON} ${CMAKE_SOURCE_DIR}/tests/harness/display.py stop ${state})
  set_tests_properties(${prefix}display.start PROPERTIES FIXTURES_SETUP ${prefix}display LABELS gui TIMEOUT 60
    ENVIRONMENT PYTHONDONTWRITEBYTECODE=1)
  set_tests_properties(${prefix}display.stop PROPERTIES FIXTURES_CLEANUP ${prefix}display LABELS gui TIMEOUT 60
    ENVIRONMENT PYTHONDONTWRITEBYTECODE=1)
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
    add_test(NAME ${prefix}wine.start COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-env.sh start)
    add_test(NAME ${prefix}wine.stop COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-env.sh stop)
    set_tests_properties(${prefix}wine.start PROPERTIES FIXTURES_SETUP wine LABELS wine TIMEOUT 300
      ENVIRONMENT NLETTER_WINE_ROOT=${NLETTER_WINE_ROOT})
    set_tests_properties(${prefix}wine.stop PROPERTIES FIXTURES_CLEANUP wine LABELS wine TIMEOUT 60
      ENVIRONMENT NLETTER_WINE_ROOT=${NLETTER_WINE_ROOT})
  endif()
endif()

# --- The black-box suites -----------------------------------------------------------------------
if(NLETTER_TESTS AND NOT WIN32)
  nletter_suite(e2e.terminal test_terminal.py LABELS e2e)
  if(NOT NLETTER_SANITIZE)
    nletter_suite(e2e.bad_inputs test_bad_inputs.py LABELS e2e)
    nletter_suite(e2e.names test_names.py LABELS e2e)
    # Memory limits: the sanitizers' own reservations would not fit under them.
    nletter_suite(e2e.faults test_faults.py LABELS e2e)
    nletter_suite(e2e.nothing_lost test_nothing_lost.py LABELS e2e)
    nletter_display_fixture()
    nletter_suite(gui.boxes test_gui.py LABELS gui FIXTURES ${prefix}display LOCKS ${prefix}display)
    # Displays of its own, of two sizes and scales.
    nletter_suite(gui.scale test_gui_scale.py LABELS gui)
    # The same again on displays a window manager (openbox) manages, as on a desktop.
    nletter_suite(gui.boxes.managed test_gui.py LABELS gui ARGS --window-manager=openbox)
    # The boxes' suite sweeps address-space limits with the windows shown (each run a whole
    # dictionary of five million words): over a minute here, so room for a machine three times
    # slower.
    foreach(boxes gui.boxes gui.boxes.managed)
      if(TEST ${prefix}${boxes})
        set_tests_properties(${prefix}${boxes} PROPERTIES TIMEOUT 300)
      endif()
    endforeach()
    nletter_suite(gui.scale.managed test_gui_scale.py LABELS gui ARGS --window-manager=openbox)
    nletter_suite(gui.window_manager test_window_manager.py LABELS gui)
    # Read and answered through the accessibility bus, as by a screen reader.
    nletter_suite(gui.accessibility test_accessibility.py LABELS gui FIXTURES ${prefix}display
      LOCKS ${prefix}display)
    # The packages, made from the release builds (scripts/package.sh), installed for a scratch
    # user and read back.
    add_test(NAME ${prefix}package.make COMMAND ${CMAKE_SOURCE_DIR}/scripts/package.sh
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    set_tests_properties(${prefix}package.make PROPERTIES FIXTURES_SETUP packages LABELS package
      TIMEOUT ${NLETTER_TEST_TIMEOUT})
    nletter_suite(package.install test_packages.py LABELS package FIXTURES packages)
    # The installer from the sources, on cases no user should meet.
    nletter_suite(package.installer test_installer.py LABELS package)
    # Some forty cases that each run the installer a few times: on a machine busy with other
    # builds that takes longer than the budget of one test (each run has its own hang guard).
    if(TEST ${prefix}package.installer)
      set_tests_properties(${prefix}package.installer PROPERTIES TIMEOUT 300)
    endif()
  endif()
endif()

if(running_windows)
  nletter_display_fixture()
  # The prefix's screen settings are shared by every Windows window: the suites that show
  # windows take turns.
  nletter_suite(wine.program test_wine_program.py LABELS wine gui FIXTURES wine ${prefix}display
    LOCKS ${prefix}display wine-screen)
  nletter_suite(wine.dialogs test_wine_dialogs.py LABELS wine gui FIXTURES wine ${prefix}display
    LOCKS ${prefix}display wine-screen)
  nletter_suite(wine.names test_wine_names.py LABELS wine gui FIXTURES wine ${prefix}display
    LOCKS ${prefix}display wine-screen)
  nletter_suite(wine.scale test_wine_scale.py LABELS wine gui FIXTURES wine LOCKS wine-screen)
  nletter_suite(wine.faults test_faults_wine.py LABELS wine gui FIXTURES wine ${prefix}display
    LOCKS ${prefix}display wine-screen)
  # The installer (made by the Linux build's package.make) in a prefix of its own, made fresh for
  # each run: installing changes the prefix.
  set(installer_root ${CMAKE_SOURCE_DIR}/build/wine-installer)
  add_test(NAME ${prefix}wine-installer.start COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-env.sh fresh)
  add_test(NAME ${prefix}wine-installer.stop COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-env.sh stop)
  set_tests_properties(${prefix}wine-installer.start PROPERTIES FIXTURES_SETUP wine-installer LABELS wine
    TIMEOUT 300 ENVIRONMENT NLETTER_WINE_ROOT=${installer_root})
  set_tests_properties(${prefix}wine-installer.stop PROPERTIES FIXTURES_CLEANUP wine-installer LABELS wine
    TIMEOUT 60 ENVIRONMENT NLETTER_WINE_ROOT=${installer_root})
  # A test each case, each well within the time limit; they take turns on the prefix.
  foreach(case silent start_menu upgrade by_the_pages)
    nletter_suite(wine.installer.${case} test_wine_installer.py LABELS wine gui package
      FIXTURES wine-installer packages ${prefix}display LOCKS ${prefix}display wine-installer
      ENV NLETTER_WINE_INSTALLER_ROOT=${installer_root} ARGS -k ${case})
  endforeach()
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
