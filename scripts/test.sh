#!/usr/bin/env bash
# The test command: installs what is missing, builds every build, runs every suite and prints
# a summary of what ran where. Exits non-zero on any failure.
#   scripts/test.sh
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

"$root/scripts/install-deps.sh" || { echo "installing the dependencies failed" >&2; exit 1; }

jobs=$(nproc 2>/dev/null || echo 2)
declare -a summary=()
failures=0

note() { summary+=("$(printf '%-34s %s' "$1" "$2")"); }
fail() { failures=$((failures + 1)); note "$1" "FAILED${2:+ ($2)}"; }

configure_and_build() {  # configure_and_build NAME [CMAKE ARGS...]
  local name=$1
  shift
  cmake -S . -B "build/$name" -G Ninja -DNLETTER_WERROR=ON "$@" >"build/$name.configure.log" 2>&1 &&
    ninja -C "build/$name" -j "$jobs" >"build/$name.build.log" 2>&1
}

# Runs a GoogleTest binary (the command and its arguments) and notes how many tests passed.
run_gtest() {  # run_gtest LABEL COMMAND...
  local label=$1
  shift
  local log="build/$(echo "$label" | tr ' /():' '_____').log"
  "$@" --gtest_brief=1 >"$log" 2>&1
  local status=$?
  local ran passed
  ran=$(grep -aoE '\[==========\] [0-9]+ tests? from' "$log" | grep -oE '[0-9]+' | head -n1)
  passed=$(grep -aoE '\[  PASSED  \] [0-9]+' "$log" | grep -oE '[0-9]+' | head -n1)
  skipped=$(grep -aoE '\[  SKIPPED \] [0-9]+' "$log" | grep -oE '[0-9]+' | head -n1)
  if [ $status -eq 0 ]; then
    note "$label" "${passed:-0} of ${ran:-0} tests passed${skipped:+, $skipped skipped}"
  else
    grep -aE 'Failure|FAILED|ERROR|Sanitizer' "$log" | head -n 20 >&2
    fail "$label" "see $log"
  fi
}

run_script() {  # run_script LABEL COMMAND...
  local label=$1
  shift
  local log="build/$(echo "$label" | tr ' /():' '_____').log"
  # A hung window or program must not hold up the whole command: each part gets a deadline.
  timeout --kill-after=10 1800 "$@" >"$log" 2>&1
  local status=$?
  local last
  last=$(tail -n 1 "$log")
  if [ $status -eq 0 ]; then
    note "$label" "${last#*: }"
  else
    grep -a 'FAILED' "$log" | head -n 20 >&2
    fail "$label" "see $log"
  fi
}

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

# --- Builds -----------------------------------------------------------------------------------
configure_and_build linux -DCMAKE_BUILD_TYPE=RelWithDebInfo || fail "build linux" "build/linux.build.log"
configure_and_build sanitize -DCMAKE_BUILD_TYPE=Debug -DNLETTER_SANITIZE=ON || fail "build sanitize" "build/sanitize.build.log"
configure_and_build win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo ||
  fail "build windows x86_64" "build/win64.build.log"
CC=clang CXX=clang++ configure_and_build fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNLETTER_FUZZ=ON \
  -DNLETTER_TESTS=OFF -DNLETTER_WERROR=OFF || fail "build fuzz targets" "build/fuzz.build.log"
if configure_and_build win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo; then
  note "build windows i686" "built (these machines cannot run 32-bit code)"
else
  fail "build windows i686" "build/win32.build.log"
fi

# --- Linux ------------------------------------------------------------------------------------
if [ -x build/linux/nletter_tests ]; then
  run_gtest "linux: unit tests" build/linux/nletter_tests
  run_script "linux: program on a terminal" tests/e2e_terminal.sh build/linux
  run_script "linux: names through the program" tests/names_linux.sh build/linux
  run_script "linux: windows under Xvfb" tests/gui_linux.sh build/linux
  run_script "linux: bad inputs, 200-run soak" tests/bad_inputs.sh build/linux
fi
if [ -x build/sanitize/nletter_tests ]; then
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  run_gtest "sanitizers: unit tests" build/sanitize/nletter_tests
  run_script "sanitizers: program on a terminal" tests/e2e_terminal.sh build/sanitize
fi

if ls build/fuzz/*_fuzzer >/dev/null 2>&1; then
  run_script "fuzzing (libFuzzer, sanitizers)" tests/fuzz.sh build/fuzz
fi

# --- Windows under Wine -------------------------------------------------------------------------
if [ -f build/win64/nletter_tests.exe ]; then
  # shellcheck source=wine-env.sh
  source "$root/scripts/wine-env.sh"
  trap 'wine_stop' EXIT
  wine_start
  run_gtest "windows x86_64 (wine): unit tests" wine_run build/win64/nletter_tests.exe
  run_script "windows x86_64 (wine): program" tests/wine_program.sh build/win64
  run_script "windows x86_64 (wine): names" tests/names_wine.sh build/win64
fi

# --- The source tree ---------------------------------------------------------------------------
# Every suite works in build/ or in a temporary folder: a file that is new or changed in the
# sources after the run is a test that wrote where it must not. Changes of one's own made
# before the run are no finding, so the tree is compared with how it was at the start.
if [ -n "$tree_before" ]; then
  tree_after=$(tree_state)
  left=$(diff <(echo "$tree_before") <(echo "$tree_after") | sed -n 's/^> //p')
  if [ -z "$left" ]; then
    note "source tree" "as it was before the tests"
  else
    echo "the tests left or changed these in the source tree:" >&2
    printf '%s\n' "$left" >&2
    fail "source tree" "the tests left or changed: $(sed -E 's/^([0-9a-f]{40}  |.. )//' <<<"$left" | sort -u | head -n 5 | paste -sd ' ')"
  fi
fi

# --- Desktop: packages, user install, screen scales ------------------------------------------
# (begin of the desktop block)
if scripts/package.sh >build/package.log 2>&1; then
  note "packages" "$(cd dist && ls | tr '\n' ' ')"
  run_script "packages: install, uninstall, resources" tests/desktop_install.sh dist
else
  fail "packages" "build/package.log"
fi
if [ -x build/linux/nletter ]; then
  run_script "windows at 96 and 192 dpi (Linux, Wine)" tests/gui_scale.sh build/linux build/win64
fi
# (end of the desktop block)

echo
echo "Summary"
printf '  %s\n' "${summary[@]}"
if [ $failures -ne 0 ]; then
  echo "$failures part(s) failed"
  exit 1
fi
echo "all passed"
