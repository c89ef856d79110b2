#!/usr/bin/env bash
# The benchmark command: builds nletter for speed, generates the dictionaries, and times
# nletter side by side with wc, grep, shuf and awk. Writes comparison.md and comparison.png
# into build/bench/results/; with --update, into the committed bench/results/ instead.
#   bench/compare.sh [--update] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/install-deps.sh
for p in gnuplot-nox time; do
  dpkg -s "$p" >/dev/null 2>&1 || { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$p" >/dev/null; }
done
cmake -S . -B build/bench -G Ninja -DNLETTER_BENCH=ON -DNLETTER_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C build/bench nletter generate_dictionary nletter_bench >/dev/null
runs=5
update=()
for argument in "$@"; do
  case $argument in
    --update) update=(--update) ;;
    *) runs=$argument ;;
  esac
done
python3 bench/compare.py build/bench --runs "$runs" "${update[@]}"
