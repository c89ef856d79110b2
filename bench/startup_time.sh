#!/usr/bin/env bash
# Time from starting nletter on a dictionary to its input box being on the screen, on a
# virtual X display: the median of several runs, in milliseconds. Measured, never asserted.
#   bench/startup_time.sh [BUILD_DIR] [RUNS]
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/linux}" && pwd)
runs=${2:-15}
# shellcheck source=../tests/lib.sh
source "$root/tests/lib.sh"
# The program and a copy of the dictionary in a scratch folder: nothing the runs do can touch
# the sources or the build.
scratch=$(mktemp -d)
trap 'stop_display; rm -rf "$scratch"' EXIT
cp "$build/nletter" "$scratch/"
cp "$root/examples/words.txt" "$scratch/"
start_display 191 240 || exit 1

times=()
for _ in $(seq "$runs"); do
  start=$(date +%s%N)
  "$scratch/nletter" "$scratch/words.txt" >/dev/null 2>&1 &
  pid=$!
  until id=$(xdotool search --onlyvisible --name '^N letter words$' 2>/dev/null | head -n1) && [ -n "$id" ]; do
    kill -0 "$pid" 2>/dev/null || { echo "nletter ended without showing its input box" >&2; exit 1; }
  done
  end=$(date +%s%N)
  times+=($(((end - start) / 1000000)))
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "start to input box: median ${sorted[$((runs / 2))]} ms over $runs runs (min ${sorted[0]}, max ${sorted[$((runs - 1))]})"
