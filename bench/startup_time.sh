#!/usr/bin/env bash
# Time from starting nletter on a dictionary to its input box being on the screen, on a
# virtual X display, beside the same time for another program's GTK entry box (zenity --entry,
# installed from Debian when missing): the median of several runs, in milliseconds, the two
# taking turns, and their ratio run by run. Measured, never asserted.
#   bench/startup_time.sh [BUILD_DIR] [RUNS]
set -u
root=$(CDPATH= cd -- "$(dirname -- "$0")/.." && pwd)
build=$(CDPATH= cd -- "${1:-$root/build/linux}" && pwd)
runs=${2:-15}
command -v zenity >/dev/null || "$root/scripts/install-deps.sh" --desktop --also zenity || exit 1
zenity=$(command -v zenity) || { echo "zenity could not be installed" >&2; exit 1; }
# The program and a copy of the dictionary in a scratch folder: nothing the runs do can touch
# the sources or the build.
scratch=$(mktemp -d)
xvfb_pid=
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid"; rm -rf "$scratch"' EXIT
cp "$build/nletter" "$build/$(cat "$build/nletter-module-name.txt")" "$scratch/"
cp "$root/examples/words.txt" "$scratch/"
# A virtual display of its own: Xvfb picks a free number and writes it once it takes clients.
Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp >"$scratch/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
[ -s "$scratch/display" ] || { echo "no virtual display" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$scratch/display")

# Starts the program given after the title its window takes, waits for that window to be
# visible, ends the program and sets `elapsed` to the milliseconds in between.
time_box() {
  local title=$1
  shift
  local start end pid id
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 &
  pid=$!
  until id=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n1) && [ -n "$id" ]; do
    kill -0 "$pid" 2>/dev/null || { echo "$1 ended without showing its box" >&2; exit 1; }
  done
  end=$(date +%s%N)
  elapsed=$(((end - start) / 1000000))
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}

ours=()
theirs=()
ratios=()
for round in $(seq "$runs"); do
  # Each goes first every other round, so that neither always runs on what the other left.
  if [ $((round % 2)) = 1 ]; then
    time_box 'N letter words' "$scratch/nletter" "$scratch/words.txt"; a=$elapsed
    time_box 'zenity entry' "$zenity" --entry --title 'zenity entry' --text 'Length:'; b=$elapsed
  else
    time_box 'zenity entry' "$zenity" --entry --title 'zenity entry' --text 'Length:'; b=$elapsed
    time_box 'N letter words' "$scratch/nletter" "$scratch/words.txt"; a=$elapsed
  fi
  ours+=("$a")
  theirs+=("$b")
  ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", a / (b > 0 ? b : 1) }')")
done
summary() {
  local sorted
  sorted=($(printf '%s\n' "$@" | sort -g))
  echo "median ${sorted[$((${#sorted[@]} / 2))]}" "${sorted[0]}" "${sorted[$((${#sorted[@]} - 1))]}"
}
read -r _ median low high <<<"$(summary "${ours[@]}")"
echo "start to input box: median $median ms over $runs runs (min $low, max $high)"
read -r _ median low high <<<"$(summary "${theirs[@]}")"
echo "zenity --entry, start to its box: median $median ms (min $low, max $high)"
read -r _ median low high <<<"$(summary "${ratios[@]}")"
echo "nletter / zenity --entry, run by run: median $median (min $low, max $high)"
