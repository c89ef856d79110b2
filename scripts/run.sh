#!/usr/bin/env bash
# Builds nletter for Linux and runs it on the sample dictionary, as a user dropping it on the
# program's icon would. With a display the questions are windows; without one they are asked
# here on the terminal. The word list is written beside the program, in build/run/, and opens
# in SciTE. Installs only what building and running need (compiler, CMake, Ninja, GTK 3, SciTE),
# so the build is the program alone, in a folder of its own: the tests' builds need more.
#   scripts/run.sh [DICTIONARY]
set -euo pipefail
root=$(CDPATH= cd -- "$(dirname "$0")/.." && pwd)
# A dictionary given is named from where the command was typed, not from the sources.
dictionary=$root/examples/words.txt
if [ -n "${1:-}" ]; then
  case $1 in
    /*) dictionary=$1 ;;
    *) dictionary=$PWD/$1 ;;
  esac
fi
cd "$root"
scripts/install-deps.sh --desktop
cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNLETTER_TESTS=OFF >/dev/null
# Quiet when it builds; a failing build shows what the compiler said (ninja tells it on standard
# output).
log=$(mktemp)
trap 'rm -f "$log"' EXIT
ninja -C build/run nletter >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
rm -f "$log"
trap - EXIT
exec build/run/nletter "$dictionary"
