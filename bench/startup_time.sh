#!/usr/bin/env bash
# Time from starting nletter on a dictionary to its input box being on the screen, on a
# virtual X display: the median of several runs, in milliseconds. Measured, never asserted.
#   bench/startup_time.sh [BUILD_DIR] [RUNS]
set -u
root=$(CDPATH= cd -- "$(dirname -- "$0")/.." && pwd)
build=$(CDPATH= cd -- "${1:-$root/build/linux}" && pwd)
runs=${2:-15}
# The program and a copy of the dictionary in a scratch folder: nothing the runs do can touch
# the sources or the build.
scratch=$(mktemp -d)
xvfb_pid=
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid"; rm -rf "$scratch"' EXIT
cp "$build/nletter" "$build/nletter-gtk.so" "$scratch/"
cp "$root/examples/words.txt" "$scratch/"
# A virtual display of its own: Xvfb picks a free number and writes it once it takes clients.
Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp >"$scratch/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
[ -s "$scratch/display" ] || { echo "no virtual display" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$scratch/display")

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
