#!/usr/bin/env bash
# The benchmark command: builds nletter for speed, makes the two benchmark dictionaries, and
# times whole runs of nletter side by side with wc, cat, grep and shuf on them and with the
# floor (read_floor: the dictionary read as nletter reads it, its lines counted), paired round
# by round, with the time of each of its stages and its start-up beside zenity's entry box.
#   bench/compare.sh [--update] [RUNS]
# Writes build/bench-results/comparison.md, comparison.png and runs.csv (every timed run, in
# its round); --update copies them into bench/results/, the figures kept with the sources.
# Nothing else in the source tree changes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

update=0
runs=5
for argument in "$@"; do
  case $argument in
    --update) update=1 ;;
    *) runs=$argument ;;
  esac
done

# What the benchmark alone needs besides the builds: the plot, the memory measurement, the
# real word lists (Polish, Ukrainian, French, German, English) of which one dictionary is made,
# and the other program's entry box the start-up is timed beside.
scripts/install-deps.sh --also gnuplot-nox time wpolish wukrainian wfrench wngerman wamerican zenity
cmake -S . -B build/bench -G Ninja -DNLETTER_BENCH=ON -DNLETTER_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C build/bench -j2 nletter generate_dictionary stage_times nletter_bench read_floor >/dev/null
python3 bench/compare.py build/bench --runs "$runs" --data build/bench-data --results build/bench-results

if [ "$update" = 1 ]; then
  mkdir -p bench/results
  cp build/bench-results/comparison.md build/bench-results/comparison.png build/bench-results/runs.csv bench/results/
  echo "copied into bench/results/"
fi
