#!/usr/bin/env bash
# Runs every fuzz target for a bounded time from its committed seed corpus. A crash fails the
# run and leaves its input in build/fuzz/artifacts/ (add it to the seeds and a regression test).
#   tests/fuzz.sh BUILD_DIR [SECONDS]
set -u
build=$(cd "${1:?build folder}" && pwd)
seconds=${2:-${FUZZ_SECONDS:-30}}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$build/work
artifacts=$build/artifacts
mkdir -p "$artifacts" "$work"
# Whatever a target writes beside itself lands in the build folder, never in the sources.
cd "$work" || exit 1
passed=0
failed=0
for target in "$build"/*_fuzzer; do
  name=$(basename "$target")
  rm -rf "${work:?}/$name"
  mkdir -p "$work/$name"
  log=$work/$name.log
  if timeout $((seconds + 120)) "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
    -artifact_prefix="$artifacts/$name-" "$work/$name" "$root/fuzz/corpus/$name" >"$log" 2>&1; then
    passed=$((passed + 1))
    echo "$name: $(grep -oE 'Done [0-9]+ runs' "$log" | tail -n1)"
  else
    failed=$((failed + 1))
    echo "FAILED: $name (see $log)"
    grep -E 'ERROR|runtime error|SUMMARY' "$log" | head -n 5
  fi
done
echo "fuzzing: $passed targets ran ${seconds}s each without a finding, $failed failed"
[ "$failed" -eq 0 ]
