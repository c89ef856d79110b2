#!/usr/bin/env bash
# The benchmark command: builds nletter for speed, generates the dictionaries, and times
# nletter side by side with wc, grep, shuf and awk. Writes bench/results/comparison.md and
# bench/results/comparison.png.
#   bench/compare.sh [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/install-deps.sh
for p in gnuplot-nox time; do
  dpkg -s "$p" >/dev/null 2>&1 || { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$p" >/dev/null; }
done
cmake -S . -B build/bench -G Ninja -DNLETTER_BENCH=ON -DNLETTER_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C build/bench nletter generate_dictionary nletter_bench >/dev/null
python3 bench/compare.py build/bench --runs "${1:-5}"
