#!/usr/bin/env bash
# The sanitized run of ./test.sh --sanitize: every library, program and test built with
# AddressSanitizer (leak detection on) and UndefinedBehaviorSanitizer in a build folder of its
# own, every test run there, and any report of either fails the run. Sourced by test.sh.

# What scripts/walkthrough.sh drives the sanitized program with: an X server of its own, xdotool,
# ImageMagick's import for its screenshots, and python3, with which it reads the station file.
# shellcheck disable=SC2034 # used by test.sh
ZELQ_WALKTHROUGH_PACKAGES=(xvfb xdotool x11-utils imagemagick python3)

# What the fuzz targets are built with: Debian's clang and its libFuzzer and sanitizer runtimes
# (a recommendation of clang only, which zelq_install_deps does not install by itself).
# shellcheck disable=SC2034 # used by test.sh
ZELQ_FUZZ_PACKAGES=(clang libclang-rt-14-dev)

# The leaks of libraries outside the project that the sanitized run does not report, each named
# with the library it belongs to.
ZELQ_LSAN_SUPPRESSIONS=tests/lsan.supp

# Makes folder $1 for the reports of a run, empty, and prints its absolute path.
zelq_reports_folder() {
  mkdir -p "$1"
  rm -f "$1"/*
  (cd "$1" && pwd)
}

# Points the sanitizers' reports into folder $1 (emptied first), one file per process, so that
# a report of a process whose exit status nobody reads (a child, a test listing) is not lost.
zelq_sanitizer_env() {
  local reports
  reports=$(zelq_reports_folder "$1")
  # allocator_may_return_null: an allocation too large for the heap throws std::bad_alloc, as it
  # does without the sanitizer, where the program reports it.
  # intercept_tls_get_addr=0: gcc 12's sanitizer guesses where a block of dynamic thread-local
  # storage begins from the words before it (the layout of glibc 2.19) whenever the block lies 16
  # bytes past a page boundary, and the leak check at exit then reads the garbage range it took
  # ("Tracer caught signal 11"): a print to PDF, where Qt's JPEG plugin loads libjpeg with a
  # thread-local variable, ended so about once in three runs. Without the guess the check still
  # reaches those blocks through glibc's own references to them, and so what they hold; the
  # planted leak (zelq_sanitizer_planted_leak) shows both: a block held there only is not
  # reported, a lost one is, and the check ends by itself.
  export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1:check_initialization_order=1:strict_init_order=1:intercept_tls_get_addr=0:log_path=$reports/asan"
  export LSAN_OPTIONS="suppressions=$PWD/$ZELQ_LSAN_SUPPRESSIONS:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan"
}

# Prints every file of folder $1 to standard error.
zelq_print_reports() {
  local file
  for file in "$1"/*; do
    if [ -e "$file" ]; then cat "$file" >&2; fi
  done
}

# Starts the planted leak of build folder $1 (tests/PlantedLeak) under the run's options, its
# reports in $1/planted-leak-reports/ (not reports of the run), and fails unless the leak check
# ends by itself (with the exit status it is given) and reports the lost block and nothing
# else: not the blocks held by the dynamic thread-local storage of the library it loads, of the
# main thread and of a thread still running.
zelq_sanitizer_planted_leak() {
  local build=$1 program library reports status=0 file found=0 leaks
  program=$build/tests/zelq_planted_leak
  library=$build/tests/libzelq_planted_leak_held.so
  reports=$(zelq_reports_folder "$build/planted-leak-reports")
  if [ ! -x "$program" ] || [ ! -f "$library" ]; then
    echo "test.sh: the planted leak $program was not built: the leak check is not checked" >&2
    return 1
  fi
  ASAN_OPTIONS="${ASAN_OPTIONS%log_path=*}exitcode=66:log_path=$reports/asan" "$program" "$library" || status=$?
  for file in "$reports"/*; do
    [ -e "$file" ] || continue
    if grep -q 'ERROR: LeakSanitizer: detected memory leaks' "$file" && grep -q 'PlantedLeakLost' "$file"; then
      found=1
    fi
    if grep -q -e 'PlantedLeakHold' -e 'LeakSanitizer has encountered a fatal error' "$file"; then
      found=2
      break
    fi
  done
  leaks=$(cat "$reports"/* 2>/dev/null | grep -c -e '^Direct leak' -e '^Indirect leak' || true)
  if [ $status -eq 66 ] && [ $found -eq 1 ] && [ "$leaks" -eq 1 ]; then
    echo "test.sh: the planted leak is reported, and only it"
    return 0
  fi
  echo "test.sh: the planted leak ($program, exit status $status) is not reported alone, or the" \
    "leak check did not end by itself" >&2
  zelq_print_reports "$reports"
  return 1
}

# The fuzz targets (fuzz/README.md), built as that file builds them: with clang, in build-fuzz/,
# and each run for $ZELQ_FUZZ_SECONDS seconds (5 by default) from the seeds that the test programs
# of build folder $1 write (fuzz/make_seeds.sh). The rest of the run is built with gcc, so this is
# where a construct that clang refuses shows. Fails on a build error or a finding; a finding is
# kept in fuzz/crashes/<target>/, the target's log in fuzz/logs/.
zelq_fuzz_targets() {
  local tests=$1 seconds=${ZELQ_FUZZ_SECONDS:-5}
  if ! CC=clang CXX=clang++ zelq_build build-fuzz -DZELQ_FUZZ=ON -DZELQ_BUILD_GUI=OFF \
    -DBUILD_TESTING=OFF -DZELQ_BUILD_BENCH=OFF; then
    echo "test.sh: the fuzz targets do not build with clang (above)" >&2
    return 1
  fi
  fuzz/make_seeds.sh "$tests" >/dev/null || return 1
  # The targets report through libFuzzer, which keeps what it found: not with the run's options.
  if ! env -u ASAN_OPTIONS -u LSAN_OPTIONS -u UBSAN_OPTIONS fuzz/run.sh "$seconds"; then
    echo "test.sh: a fuzz target found a fault (above)" >&2
    return 1
  fi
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

# The thread-sanitized run of ./test.sh --sanitize-thread: everything built with ThreadSanitizer
# (CMake option ZELQ_SANITIZE_THREAD) in build-tsan/ and every test run there.

# What Qt's, GLib's and OpenSSL's own code does, which the sanitizer cannot see synchronised:
# their libraries are named in tests/tsan.supp with called_from_lib (which hides more than their
# own accesses: the file says what), never in a race: line naming a library of Qt or a function
# through which Qt calls the program's code, which would hide the races of its slots and events.
ZELQ_TSAN_SUPPRESSIONS=tests/tsan.supp

# Starts the command given (test.sh with its arguments) again without address-space randomisation
# when a program built with ThreadSanitizer cannot start on this kernel: gcc 12's sanitizer stops
# with "unexpected memory mapping" where the kernel randomises more address bits than it allows
# for. A tiny program built with it in folder $1 tells; the command is started again only once.
zelq_thread_sanitizer_start() {
  local folder=$1 probe
  shift
  mkdir -p "$folder"
  probe=$folder/tsan-probe
  echo 'int main() { return 0; }' | g++ -x c++ -fsanitize=thread -o "$probe" - || return 1
  if "$probe" 2>/dev/null; then
    return 0
  fi
  if [ -n "${ZELQ_TSAN_NO_RANDOMISATION:-}" ] || ! setarch "$(uname -m)" -R "$probe"; then
    echo "test.sh: a program built with ThreadSanitizer does not start on this machine:" >&2
    "$probe" || true
    return 1
  fi
  echo "test.sh: ThreadSanitizer needs the address space unrandomised here: setarch -R"
  ZELQ_TSAN_NO_RANDOMISATION=1 exec setarch "$(uname -m)" -R "$@"
}

# Points ThreadSanitizer's reports into folder $1 (emptied first), one file per process.
zelq_thread_sanitizer_env() {
  local reports
  reports=$(zelq_reports_folder "$1")
  # die_after_fork=0: a test starts a helper program (QProcess) while Qt's threads run; the child
  # only starts the program. second_deadlock_stack: a lock-order report shows both orders.
  export TSAN_OPTIONS="suppressions=$PWD/$ZELQ_TSAN_SUPPRESSIONS:print_suppressions=0:die_after_fork=0:second_deadlock_stack=1:log_path=$reports/tsan"
}

# Succeeds when one data-race report in the files of folder $1 names every word that follows (a
# function of either stack, a library) somewhere between its two rules of "=" signs.
zelq_thread_sanitizer_race_named() {
  local reports=$1
  shift
  cat "$reports"/* 2>/dev/null | awk -v names="$*" '
    function named() {
      if (!race) return 0
      for (i = 1; i <= n; i++) if (!(i in seen)) return 0
      return 1
    }
    BEGIN { n = split(names, name, " ") }
    /^==================$/ { if (named()) found = 1; race = 0; split("", seen); next }
    /^WARNING: ThreadSanitizer: data race/ { race = 1 }
    { for (i = 1; i <= n; i++) if (index($0, name[i])) seen[i] = 1 }
    END { if (named()) found = 1; exit !found }'
}

# Starts the races planted on purpose in build folder $1 (tests/PlantedRace) under the
# suppressions of the run, its reports in folder $1/planted-race-reports-plain (emptied first; they are
# not reports of the run), and fails unless ThreadSanitizer reported the races of the program's
# own code: one with a write in a slot that Qt's event loop calls, one with a write on a thread
# that Qt starts, and a block made on a thread and freed in the slot; a suppression that hid them
# would hide the races of every slot, timer, event and thread of the program too. It fails too
# unless the race of a copy that Qt makes with the C library's memcpy is out of sight under the
# suppressions and reported without them (a second run, its reports in
# $1/planted-race-unsuppressed-reports-plain): that is what the suppressions are said to take out of
# sight (tests/tsan.supp). The program runs twice more with the tests' failing allocations linked
# in (the folders ending in -failing_allocations), which must report the same races: what it
# takes out of sight is only what the suppressions do.
zelq_thread_sanitizer_planted_race() {
  local build=$1 failed=0 program kind reports unsuppressed status unsuppressedStatus
  local -A counts=()
  for kind in plain failing_allocations; do
    program=$build/tests/zelq_planted_race
    [ $kind = plain ] || program=${program}_$kind
    reports=$(zelq_reports_folder "$build/planted-race-reports-$kind")
    unsuppressed=$(zelq_reports_folder "$build/planted-race-unsuppressed-reports-$kind")
    if [ ! -x "$program" ]; then
      echo "test.sh: the planted race $program was not built: the suppressions are not checked" >&2
      return 1
    fi
    status=0
    unsuppressedStatus=0
    TSAN_OPTIONS="suppressions=$PWD/$ZELQ_TSAN_SUPPRESSIONS:print_suppressions=1:exitcode=66:log_path=$reports/tsan" \
      "$program" || status=$?
    TSAN_OPTIONS="exitcode=66:log_path=$unsuppressed/tsan" "$program" || unsuppressedStatus=$?
    counts[$kind]=$(cat "$reports"/* 2>/dev/null | grep -c '^WARNING: ThreadSanitizer:' || true)
    if [ $status -ne 66 ] ||
      ! zelq_thread_sanitizer_race_named "$reports" PlantedRaceWriteInSlot PlantedRaceWriteOnThread libQt6Core.so; then
      echo "test.sh: the race planted in a slot ($program, exit status $status) is not reported under" \
        "$ZELQ_TSAN_SUPPRESSIONS: a suppression hides races of the program's own code" >&2
      failed=1
    fi
    if [ $status -ne 66 ] ||
      ! zelq_thread_sanitizer_race_named "$reports" PlantedRaceWriteInEvent PlantedRaceWriteOnQThread libQt6Core.so; then
      echo "test.sh: the race planted on a thread that Qt starts ($program, exit status $status) is not" \
        "reported under $ZELQ_TSAN_SUPPRESSIONS: a suppression hides races of the program's own code" >&2
      failed=1
    fi
    if [ $status -ne 66 ] ||
      ! zelq_thread_sanitizer_race_named "$reports" PlantedRaceBlockMadeOnThread PlantedRaceBlockFreedInSlot; then
      echo "test.sh: the block planted on a thread and freed in a slot ($program, exit status $status)" \
        "is not reported under $ZELQ_TSAN_SUPPRESSIONS: the program's own frees are out of sight" >&2
      failed=1
    fi
    if zelq_thread_sanitizer_race_named "$reports" PlantedRaceWriteBesideQtCopy; then
      echo "test.sh: the race of a copy that Qt makes ($program) is reported under" \
        "$ZELQ_TSAN_SUPPRESSIONS, which is said to take it out of sight" >&2
      failed=1
    fi
    if [ $unsuppressedStatus -ne 66 ] ||
      ! zelq_thread_sanitizer_race_named "$unsuppressed" PlantedRaceWriteBesideQtCopy libQt6Core.so; then
      echo "test.sh: the race of a copy that Qt makes ($program, exit status $unsuppressedStatus) is" \
        "not reported without suppressions: the check of what they hide sees nothing" >&2
      zelq_print_reports "$unsuppressed"
      failed=1
    fi
    [ $failed -eq 0 ] || zelq_print_reports "$reports"
  done
  if [ "${counts[plain]}" != "${counts[failing_allocations]}" ]; then
    echo "test.sh: the planted races reported ${counts[plain]} times, and ${counts[failing_allocations]} times with" \
      "the failing allocations linked in: those stand between Qt and the sanitizer" >&2
    zelq_print_reports "$build/planted-race-reports-failing_allocations"
    failed=1
  fi
  [ $failed -eq 0 ] || return 1
  echo "test.sh: the races planted in a slot, on a thread of Qt and in a block made on a thread are" \
    "reported under $ZELQ_TSAN_SUPPRESSIONS, with and without the failing allocations, and a copy" \
    "that Qt makes is out of sight there alone"
}
