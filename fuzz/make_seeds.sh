#!/usr/bin/env bash
# Writes the seed inputs of every fuzz target into fuzz/seeds/<target>/: the test programs write
# their own fixtures there when ZELQ_FUZZ_SEED_DIR names the folder. Needs the normal build
# (build/ by default, or the folder given).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
export ZELQ_FUZZ_SEED_DIR="$PWD/fuzz/seeds"
mkdir -p "$ZELQ_FUZZ_SEED_DIR"
for t in $(find "$build/tests" -maxdepth 6 -type f -name 'test_*' -perm -u+x); do
  "$t" --gtest_filter='FuzzSeeds.*' >/dev/null
done
ls "$ZELQ_FUZZ_SEED_DIR"
