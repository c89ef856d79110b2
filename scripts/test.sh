#!/usr/bin/env bash
# The test command: installs what is missing, builds the five builds of CMakePresets.json, runs
# every test of every build in one CTest run (cmake/tests.cmake says what each build runs), checks
# that the tests left the source tree as it was, and ends with one line: N passed, N failed
# (, N skipped), where a black-box suite counts as its pytest cases and every other CTest test
# (each GoogleTest test among them) as one. Exits non-zero on any failure.
#   scripts/test.sh
# One build or one kind of test, once built:  ctest --preset linux -L e2e
set -uo pipefail
root=$(CDPATH= cd -- "$(dirname -- "$0")/.." && pwd)
cd "$root"

"$root/scripts/install-deps.sh" || { echo "installing the dependencies failed" >&2; exit 1; }

# What git sees in the sources besides the committed files: the status, and the contents of
# every changed or untracked file (so that a change to an already changed file is seen too).
tree_state() {
  git -C "$root" status --porcelain --untracked-files=all
  git -C "$root" ls-files -z --modified --others --exclude-standard | (cd "$root" && xargs -0 -r sha1sum 2>/dev/null)
}
tree_before=
if command -v git >/dev/null && git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  tree_before=$(tree_state)
  [ -n "$tree_before" ] || tree_before="(clean)"
fi

mkdir -p build
build_failures=0
started=$SECONDS

# --- Builds -----------------------------------------------------------------------------------
# win32 is built only: these machines cannot run 32-bit code. The others' tests run below.
tested=()
for preset in linux sanitize fuzz win64 win32; do
  begin=$SECONDS
  if cmake --preset "$preset" >"build/$preset.configure.log" 2>&1 &&
    cmake --build --preset "$preset" >"build/$preset.build.log" 2>&1; then
    echo "built $preset in $((SECONDS - begin)) s"
    [ "$preset" = win32 ] || tested+=("$preset")
  else
    build_failures=$((build_failures + 1))
    echo "build $preset FAILED (build/$preset.configure.log, build/$preset.build.log):" >&2
    tail -n 20 "build/$preset.build.log" "build/$preset.configure.log" 2>/dev/null >&2
  fi
done

# --- Every test of every build, side by side ---------------------------------------------------
# One CTest run over the builds' own test lists, so that fixtures (the Wine prefix, the displays,
# the packages) are set up once and the Wine suites run beside the native ones.
{
  echo "# Made by scripts/test.sh: the tests of every build, in one CTest run."
  for preset in "${tested[@]}"; do echo "subdirs(\"$preset\")"; done
} >build/CTestTestfile.cmake
results=$root/build/ctest-results.xml
rm -f "$results"
# Each black-box suite's own record of its cases (cmake/tests.cmake): none may be left from before.
for preset in "${tested[@]}"; do rm -rf "build/$preset/test-results"; done
# The sanitizers stop at the first finding and say where.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build -j2 --output-on-failure --output-junit "$results"
ctest_status=$?

# --- The source tree ---------------------------------------------------------------------------
# Every test works in build/ or in a temporary folder: a file that is new or changed in the
# sources after the run is a test that wrote where it must not. Changes of one's own made
# before the run are no finding, so the tree is compared with how it was at the start.
tree_failures=0
if [ -n "$tree_before" ]; then
  left=$(diff <(echo "$tree_before") <(tree_state) | sed -n 's/^> //p')
  if [ -n "$left" ]; then
    tree_failures=1
    echo "the tests left or changed these in the source tree:" >&2
    printf '%s\n' "$left" >&2
  fi
fi

# --- The closing line ----------------------------------------------------------------------------
# Counted from CTest's own record of the run and, for each black-box suite, from pytest's record
# of its cases (build/PRESET/test-results/TEST.xml): a suite whose cases were all skipped shows
# as skipped cases, not as one test passed. A suite that failed with no case failed (a crash, a
# time limit) counts as one failed. A build or the source tree that failed counts as a failed
# test, a build that failed also leaves its tests out of the count.
counts=$(/usr/bin/python3 - "$results" "$root/build" <<'COUNT'
import sys
from pathlib import Path
import xml.etree.ElementTree as ElementTree


def cases_of(record):
    try:
        return list(ElementTree.parse(record).getroot().iter("testcase"))
    except (OSError, ElementTree.ParseError):
        return None


def outcome(case):
    if case.find("failure") is not None or case.find("error") is not None:
        return "failed"
    return "skipped" if case.find("skipped") is not None else "passed"


tests = {"passed": 0, "failed": 0, "skipped": 0}
pytest_cases = dict(tests)
suites = 0
for test in cases_of(sys.argv[1]) or []:
    status = test.get("status")
    ran = "passed" if status == "run" else "skipped" if status in ("notrun", "disabled") else "failed"
    name = test.get("name", "")
    record = Path(sys.argv[2], name.split(".", 1)[0], "test-results", name + ".xml")
    cases = cases_of(record) if "." in name and status != "notrun" else None
    if cases is None:
        tests[ran] += 1
        continue
    suites += 1
    outcomes = [outcome(case) for case in cases]
    for kind in pytest_cases:
        pytest_cases[kind] += outcomes.count(kind)
    if ran == "failed" and "failed" not in outcomes:
        pytest_cases["failed"] += 1
print(*tests.values(), *pytest_cases.values(), suites)
COUNT
)
read -r test_passed test_failed test_skipped case_passed case_failed case_skipped suites <<<"$counts"
passed=$((test_passed + case_passed))
failed=$((test_failed + case_failed))
skipped=$((test_skipped + case_skipped))
failed=$((failed + build_failures + tree_failures))
if [ "$ctest_status" -ne 0 ] && [ "$failed" -eq 0 ]; then
  echo "CTest itself failed (exit code $ctest_status): see above" >&2
  failed=1
fi
echo
[ "$build_failures" -eq 0 ] || echo "$build_failures build(s) failed"
[ "$tree_failures" -eq 0 ] && [ -n "$tree_before" ] && echo "source tree: as it was before the tests"
echo "took $((SECONDS - started)) s after the packages were installed"
echo "GoogleTest's tests, the fixtures and the fuzz targets: $test_passed passed, $test_failed failed, $test_skipped skipped"
echo "the cases of $suites black-box suites (pytest): $case_passed passed, $case_failed failed, $case_skipped skipped"
line="$passed passed, $failed failed"
[ "$skipped" -eq 0 ] || line+=", $skipped skipped"
echo "$line"
[ "$failed" -eq 0 ]
