#!/usr/bin/env bash
# Runs fuzz targets for a given time each, from their seeds, keeping what they find.
#   fuzz/run.sh [seconds] [target ...]     (default 60 s, every target)
# The fuzz build is build-fuzz/ (see fuzz/README.md). New inputs go to fuzz/corpus/<target>/,
# crashes to fuzz/crashes/<target>/, each target's log to fuzz/logs/<target>.log; the last lines
# of each log give the runs and the coverage. Exits non-zero when a target stopped on a finding
# (or could not run), after every target has run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
build=${ZELQ_FUZZ_BUILD:-build-fuzz}
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(find "$build/fuzz" -maxdepth 1 -type f -name '*_fuzzer' -printf '%f\n' | sort)
fi
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz/run.sh: no fuzz target in $build/fuzz (see fuzz/README.md)" >&2
  exit 1
fi
failed=0
for t in "${targets[@]}"; do
  mkdir -p "fuzz/corpus/$t" "fuzz/crashes/$t" fuzz/logs "fuzz/seeds/$t"
  echo "== $t for $seconds s"
  status=0
  "$build/fuzz/$t" -max_total_time="$seconds" -print_final_stats=1 -timeout=25 -rss_limit_mb=2048 \
    -artifact_prefix="fuzz/crashes/$t/" "fuzz/corpus/$t" "fuzz/seeds/$t" >"fuzz/logs/$t.log" 2>&1 || status=$?
  grep -E '^(#[0-9]+.*(DONE|pulse)|stat::number_of_executed_units|stat::new_units_added)' "fuzz/logs/$t.log" | tail -3 || true
  if [ $status -ne 0 ]; then
    echo "$t stopped with status $status: see fuzz/logs/$t.log and fuzz/crashes/$t/" >&2
    failed=1
  fi
done
exit $failed
