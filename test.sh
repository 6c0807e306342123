#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; then the window tests once
# more under a second default sans-serif and a second default monospace (scripts/fonts.sh).
# With --sanitize: builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-sanitize/, checks that a leak planted beside blocks held by dynamic thread-local storage
# is reported alone, and runs every test there, leak detection on (scripts/sanitize.sh); besides,
# builds the fuzz targets with clang in build-fuzz/ and runs each for a few seconds from its
# seeds (fuzz/README.md), so that a construct clang refuses fails the run.
# With --sanitize-thread: builds everything with ThreadSanitizer in build-tsan/, checks that the
# races planted in a slot and on a thread that Qt starts are reported under the run's
# suppressions, and that a copy Qt makes is out of their sight only through them, and runs every
# test there (scripts/sanitize.sh).
# Exits non-zero when any test failed or a sanitizer reported.
set -euo pipefail
cd "$(dirname "$0")"
sanitize=0
sanitize_thread=0
case "${1:-}" in
  "") ;;
  --sanitize) sanitize=1 ;;
  --sanitize-thread) sanitize_thread=1 ;;
  *) echo "usage: $0 [--sanitize | --sanitize-thread]" >&2; exit 2 ;;
esac
# shellcheck source=scripts/deps.sh
source scripts/deps.sh
# shellcheck source=scripts/fonts.sh
source scripts/fonts.sh
zelq_install_deps "${ZELQ_TEST_PACKAGES[@]}"
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc 2>/dev/null || echo 2)
status=0

if [ $sanitize -eq 1 ]; then
  # shellcheck source=scripts/sanitize.sh
  source scripts/sanitize.sh
  zelq_install_deps "${ZELQ_WALKTHROUGH_PACKAGES[@]}" "${ZELQ_FUZZ_PACKAGES[@]}"
  # The build runs the test programs too (to list their tests): it reports into the same folder.
  zelq_sanitizer_env build-sanitize/sanitizer-reports
  zelq_build build-sanitize -DZELQ_SANITIZE=ON -DZELQ_BUILD_BENCH=OFF
  # The leak check must report a lost block, and only it, and end by itself.
  zelq_sanitizer_planted_leak build-sanitize || status=1
  echo "test.sh: the fuzz targets built with clang in build-fuzz/, each run for" \
    "${ZELQ_FUZZ_SECONDS:-5} s from the seeds the sanitized tests write"
  zelq_fuzz_targets build-sanitize || status=1
  echo "test.sh: every test, sanitized (AddressSanitizer with leak detection, UndefinedBehaviorSanitizer)"
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs" || status=1
  echo "test.sh: the sanitized program under Xvfb: Station > Import, the station table, station details" \
    "(a unit changed, saved), Grid Forward/Inverse > Save, File > Exit"
  # Its folders, logs and screenshots stay in the build folder, the last run's only.
  rm -rf build-sanitize/walkthrough
  mkdir -p build-sanitize/walkthrough
  KV_RUN_PARENT=build-sanitize/walkthrough scripts/walkthrough.sh build-sanitize/kelvarin || status=1
  zelq_sanitizer_reports build-sanitize/sanitizer-reports || {
    echo "test.sh: the sanitizers reported (above)" >&2
    status=1
  }
  exit $status
fi

if [ $sanitize_thread -eq 1 ]; then
  # shellcheck source=scripts/sanitize.sh
  source scripts/sanitize.sh
  zelq_thread_sanitizer_start build-tsan "$PWD/test.sh" "$@"
  # The build runs the test programs too (to list their tests): each must load and start.
  zelq_thread_sanitizer_env build-tsan/sanitizer-reports
  zelq_build build-tsan -DZELQ_SANITIZE_THREAD=ON -DZELQ_BUILD_BENCH=OFF
  # The suppressions must leave the program's own races reported, those of its slots included.
  zelq_thread_sanitizer_planted_race build-tsan || status=1
  echo "test.sh: every test, under ThreadSanitizer"
  ctest --test-dir build-tsan --output-on-failure -j "$jobs" || status=1
  zelq_sanitizer_reports build-tsan/sanitizer-reports || {
    echo "test.sh: ThreadSanitizer reported (above)" >&2
    status=1
  }
  exit $status
fi

zelq_build build
echo "test.sh: every test, \"$(zelq_default_sans)\" the default sans-serif and \"$(zelq_default_mono)\" the default monospace"
ctest --test-dir build --output-on-failure -j "$jobs" || status=1
sans=$(zelq_second_sans)
mono=$(zelq_second_mono)
if [ -z "$sans" ] || [ -z "$mono" ]; then
  echo "test.sh: no second sans-serif or monospace family is installed (\"$sans\", \"$mono\");" \
    "the window tests ran under one font only" >&2
  exit 1
fi
config=$(zelq_font_config build/fonts "$sans" "$mono")
# Fontconfig answers through the file from every folder a test runs in, with the families named.
while IFS= read -r folder; do
  zelq_check_font_config "$config" "$folder" "$sans" "$mono" || {
    echo "test.sh: the second run of the window tests would not run under the families it names; stopped" >&2
    exit 1
  }
done < <(find build/tests -name CTestTestfile.cmake -printf '%h\n' | sort)
echo "test.sh: the window tests again with \"$sans\" the default sans-serif and \"$mono\" the default monospace"
FONTCONFIG_FILE=$config ctest --test-dir build --output-on-failure -j "$jobs" -L windows || status=1
exit $status
