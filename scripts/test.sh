#!/usr/bin/env bash
# The test command: installs what is missing, builds the five builds of CMakePresets.json, runs
# every test of every build in one CTest run (cmake/tests.cmake says what each build runs), checks
# that the tests left the source tree as it was, and ends with one line: N passed, N failed
# (, N skipped). Exits non-zero on any failure.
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
# Counted from CTest's own record of the run; a build or the source tree that failed counts as a
# failed test, a build that failed also leaves its tests out of the count.
counts=$(/usr/bin/python3 - "$results" <<'COUNT'
import sys
import xml.etree.ElementTree as ElementTree
passed = failed = skipped = 0
try:
    cases = ElementTree.parse(sys.argv[1]).getroot().iter("testcase")
except (OSError, ElementTree.ParseError):
    cases = []
for case in cases:
    status = case.get("status")
    if status == "run":
        passed += 1
    elif status in ("notrun", "disabled") or case.find("skipped") is not None:
        skipped += 1
    else:
        failed += 1
print(passed, failed, skipped)
COUNT
)
read -r passed failed skipped <<<"$counts"
failed=$((failed + build_failures + tree_failures))
if [ "$ctest_status" -ne 0 ] && [ "$failed" -eq 0 ]; then
  echo "CTest itself failed (exit code $ctest_status): see above" >&2
  failed=1
fi
echo
[ "$build_failures" -eq 0 ] || echo "$build_failures build(s) failed"
[ "$tree_failures" -eq 0 ] && [ -n "$tree_before" ] && echo "source tree: as it was before the tests"
echo "took $((SECONDS - started)) s after the packages were installed"
line="$passed passed, $failed failed"
[ "$skipped" -eq 0 ] || line+=", $skipped skipped"
echo "$line"
[ "$failed" -eq 0 ]
