#!/usr/bin/env bash
# The sanitized run of ./test.sh --sanitize: every library, program and test built with
# AddressSanitizer (leak detection on) and UndefinedBehaviorSanitizer in a build folder of its
# own, every test run there, and any report of either fails the run. Sourced by test.sh.

# What scripts/walkthrough.sh drives the sanitized program with: an X server of its own, xdotool,
# ImageMagick's import for its screenshots, and python3, with which it reads the station file.
# shellcheck disable=SC2034 # used by test.sh
ZELQ_WALKTHROUGH_PACKAGES=(xvfb xdotool x11-utils imagemagick python3)

# The leaks of libraries outside the project that the sanitized run does not report, each named
# with the library it belongs to.
ZELQ_LSAN_SUPPRESSIONS=tests/lsan.supp

# Points the sanitizers' reports into folder $1 (emptied first), one file per process, so that
# a report of a process whose exit status nobody reads (a child, a test listing) is not lost.
zelq_sanitizer_env() {
  local reports=$1
  mkdir -p "$reports"
  rm -f "$reports"/*
  reports=$(cd "$reports" && pwd)
  # allocator_may_return_null: an allocation too large for the heap throws std::bad_alloc, as it
  # does without the sanitizer, where the program reports it.
  export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1:check_initialization_order=1:strict_init_order=1:log_path=$reports/asan"
  export LSAN_OPTIONS="suppressions=$PWD/$ZELQ_LSAN_SUPPRESSIONS:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan"
}

# Prints the reports in folder $1 and fails when there is one.
zelq_sanitizer_reports() {
  local reports=$1 file found=1
  for file in "$reports"/*; do
    [ -e "$file" ] || continue
    found=0
    echo "test.sh: sanitizer report $file:" >&2
    cat "$file" >&2
  done
  [ $found -ne 0 ]
}
