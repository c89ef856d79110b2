#!/usr/bin/env bash
# Runs one fuzz target for a bounded time from its committed seed corpus, in a work folder beside
# it in the build. A crash fails the run and leaves its input in the build's artifacts/ folder
# (add it to the seeds and a regression test).
#   tests/fuzz.sh TARGET [SECONDS]
set -u
target=$(cd "$(dirname "${1:?fuzz target}")" && pwd)/$(basename "$1")
seconds=${2:-${FUZZ_SECONDS:-30}}
root=$(cd "$(dirname "$0")/.." && pwd)
name=$(basename "$target")
build=$(dirname "$target")
work=$build/work/$name
artifacts=$build/artifacts
rm -rf "$work"
mkdir -p "$artifacts" "$work/corpus"
# Whatever a target writes beside itself lands in the build folder, never in the sources.
cd "$work" || exit 1
if "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=0 \
  -artifact_prefix="$artifacts/$name-" "$work/corpus" "$root/fuzz/corpus/$name" >"$work/log" 2>&1; then
  echo "$name: $(grep -oE 'Done [0-9]+ runs in [0-9]+ second' "$work/log" | tail -n1) without a finding"
  # What a target says of itself at start (which kernels it ran, say), once.
  grep -E "^$name: " "$work/log" | sort -u
else
  echo "FAILED: $name (the whole log: $work/log)"
  grep -E 'ERROR|runtime error|SUMMARY|Test unit written' "$work/log" | head -n 20
  exit 1
fi
