#!/usr/bin/env bash
# Time from starting nletter on a dictionary to its input box being on the screen, on a
# virtual X display: the median of several runs, in milliseconds. Measured, never asserted.
#   bench/startup_time.sh [BUILD_DIR] [RUNS]
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/linux}" && pwd)
runs=${2:-15}
xvfb_pid=
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null' EXIT
for n in $(seq 191 240); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
  export DISPLAY=:$n
  Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  break
done
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

times=()
for _ in $(seq "$runs"); do
  start=$(date +%s%N)
  "$build/nletter" "$root/examples/words.txt" >/dev/null 2>&1 &
  pid=$!
  until id=$(xdotool search --onlyvisible --name '^N letter words$' 2>/dev/null | head -n1) && [ -n "$id" ]; do :; done
  end=$(date +%s%N)
  times+=($(((end - start) / 1000000)))
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "start to input box: median ${sorted[$((runs / 2))]} ms over $runs runs (min ${sorted[0]}, max ${sorted[$((runs - 1))]})"
