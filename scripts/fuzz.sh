#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a few seconds each.
#   scripts/fuzz.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
build=${1:-build/fuzz}
seconds=${2:-${PLV_FUZZ_SECONDS:-10}}
# A single input slower than this is a finding. Sanitized decodes of the largest pictures the
# decoders accept take a few seconds on a busy machine, so the bound leaves room for them.
unit_timeout=${PLV_FUZZ_UNIT_TIMEOUT:-30}
list="$build/fuzz-targets.txt"
[ -f "$list" ] || { echo "no fuzz target list in $build" >&2; exit 1; }

failed=0
while IFS='|' read -r binary corpus; do
  [ -n "$binary" ] || continue
  name=$(basename "$binary")
  work="$build/fuzz-work/$name"
  mkdir -p "$work/corpus"
  seeds=()
  [ -n "$corpus" ] && [ -d "$corpus" ] && seeds=("$corpus")
  echo "== $name ($seconds s)"
  if ! ( cd "$work" && "$binary" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout="$unit_timeout" \
           -print_final_stats=0 corpus "${seeds[@]}" > log.txt 2>&1 ); then
    echo "FAILED: $name; the last lines of $work/log.txt:"
    tail -n 40 "$work/log.txt"
    failed=1
  fi
done < "$list"
exit $failed
