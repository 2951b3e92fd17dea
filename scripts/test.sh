#!/usr/bin/env bash
# Installs what is needed, builds Spanwise and runs every test: the normal build with its unit tests
# (each test alone under ctest, then each test program whole in shuffled order) and the level files
# check, then six stages: the autoplay of every level on all cores, the Debian package checked and
# installed on a clean Debian tree, then four side by side, the
# fuzz targets (bounded runs), the whole suite under AddressSanitizer + UBSan, the engine,
# framework, model and game suites under ThreadSanitizer, and the browser build with its test in
# headless Chromium. Any stage that cannot run (a tool missing, a target not built) fails the
# script: nothing is skipped quietly.
# A stopped run (Ctrl+C, SIGTERM) ends every stage with all it started.
#
# Knobs (environment):
#   FUZZ_SECONDS  how long each fuzz target runs (default 20)
#   SHUFFLE_SEED  the order of the whole-program runs after ctest (default 2027)
#   JOBS          parallel build and test jobs in all, which the four side-by-side stages share
#                 (default: the number of cores; below five they run one after another)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
JOBS=${JOBS:-$(nproc)}
FUZZ_SECONDS=${FUZZ_SECONDS:-20}
SHUFFLE_SEED=${SHUFFLE_SEED:-2027}
START=$(date +%s)

fail() { echo "test.sh: $*" >&2; exit 1; }

# ---------------------------------------------------------------------------------------------
# Children in process groups of their own. A signal to this script reaches neither a stage's
# builds and tests nor, while the script waits on it, a command in the foreground; the groups let
# a stopped run end each of them whole. A child started here reads nothing from the terminal.
GROUPS_RUNNING=()
XVFB_PID=""
spawn() {  # "$@" in the background as a group leader; its pid in SPAWNED
  set -m
  "$@" </dev/null &
  SPAWNED=$!
  set +m
  GROUPS_RUNNING+=("$SPAWNED")
}
forget() {  # drops a finished group from the list
  local kept=() pid
  for pid in "${GROUPS_RUNNING[@]}"; do [ "$pid" = "$1" ] || kept+=("$pid"); done
  GROUPS_RUNNING=("${kept[@]}")
}
run() {  # "$@" as a group of its own, waited on; its exit code
  local rc=0
  spawn "$@"
  wait "$SPAWNED" || rc=$?
  forget "$SPAWNED"
  return "$rc"
}
end_groups() {
  local pid killer
  [ ${#GROUPS_RUNNING[@]} -gt 0 ] || return 0
  for pid in "${GROUPS_RUNNING[@]}"; do kill -TERM -- "-$pid" 2>/dev/null || true; done
  # Five seconds to end cleanly (the browser test closes Chromium); then whatever is left goes.
  ( sleep 5; for pid in "${GROUPS_RUNNING[@]}"; do kill -KILL -- "-$pid" 2>/dev/null || true; done ) &
  killer=$!
  # (bash may already have reaped a leader whose wait the signal cut short, and says so.)
  for pid in "${GROUPS_RUNNING[@]}"; do wait "$pid" || true; done 2>/dev/null
  kill "$killer" 2>/dev/null || true
  # A child that outlived its group's leader goes with it.
  for pid in "${GROUPS_RUNNING[@]}"; do kill -KILL -- "-$pid" 2>/dev/null || true; done
  GROUPS_RUNNING=()
}
cleanup() {
  end_groups
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
}
# The script's own stderr, for a stop that lands while a stage's output goes to its log.
exec 9>&2
stopped() {
  trap - INT TERM
  echo "test.sh: stopped by SIG$1; ending the stages" >&9
  cleanup
  if [ "$1" = INT ]; then exit 130; else exit 143; fi
}
trap cleanup EXIT
trap 'stopped INT' INT
trap 'stopped TERM' TERM

bash scripts/install-deps.sh
mkdir -p build

# The desktop tests need a display; make a virtual one when none is there. Xvfb picks a free
# display number itself and writes it to the pipe once it accepts clients.
if [ -z "${DISPLAY:-}" ]; then
  command -v Xvfb >/dev/null || fail "no display and no Xvfb to make one (scripts/install-deps.sh installs it)"
  pipe=$(mktemp -u "${TMPDIR:-/tmp}/spanwise-xvfb.XXXXXX")
  mkfifo "$pipe"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$pipe" >build/xvfb.log 2>&1 &
  XVFB_PID=$!
  display=""
  read -r -t 30 display <"$pipe" || true
  rm -f "$pipe"
  [ -n "$display" ] || { cat build/xvfb.log >&2; fail "Xvfb gave no display number within 30 s"; }
  export DISPLAY=":$display"
  echo "== virtual display $DISPLAY"
fi
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export SPANWISE_QUIET_LOG=1
# Nothing a test run writes lands in the user's own progress folder.
export SPANWISE_DATA_DIR="$ROOT/build/test-data"

echo "== build"
# With the phone's shared core and its JVM test, whatever scripts/play.sh left in the cache.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSPANWISE_BENCH=ON -DSPANWISE_JNI=ON >/dev/null
run cmake --build build -j"$JOBS" || fail "the build failed"
echo "== tests"
run ctest --test-dir build --output-on-failure -j"$JOBS" --timeout 600 || fail "ctest failed"

echo "== each test program whole, shuffled"
# ctest gives every test a process of its own, so a test that leans on what an earlier one left
# behind (search paths, caches, singletons) or leaves something behind only shows when a program
# runs all its tests in one process, as a developer runs it by hand. The order is shuffled with a
# fixed seed (SHUFFLE_SEED) so a failure can be replayed. At most JOBS programs run at once.
mkdir -p build/whole-logs
programs=(build/tests/*_tests build/tools/*/*_tests)
[ -x build/tests/game_tests ] && [ -x build/tests/desktop_tests ] || fail "the test programs were not built"
whole_one() {
  "$1" --gtest_shuffle --gtest_random_seed="$SHUFFLE_SEED" >"build/whole-logs/$(basename "$1").log" 2>&1
}
declare -A whole_of=()
whole_failed=()
whole_reap() {  # waits for one whole run to end and notes it when it failed
  local done_pid="" rc=0
  wait -n -p done_pid "${!whole_of[@]}" || rc=$?
  [ "$rc" -eq 0 ] || whole_failed+=("${whole_of[$done_pid]}")
  forget "$done_pid"
  unset "whole_of[$done_pid]"
}
for program in "${programs[@]}"; do
  [ "${#whole_of[@]}" -lt "$JOBS" ] || whole_reap
  spawn whole_one "$program"
  whole_of[$SPAWNED]=$program
done
while [ "${#whole_of[@]}" -gt 0 ]; do whole_reap; done
for program in "${whole_failed[@]}"; do
  echo "-- $program failed run whole (replay: $program --gtest_shuffle --gtest_random_seed=$SHUFFLE_SEED):"
  grep -E '^\[  FAILED  \] |: Failure|unexpected log line' "build/whole-logs/$(basename "$program").log" | head -n 40
done
[ ${#whole_failed[@]} -eq 0 ] || fail "a test program fails when its tests share one process (seed $SHUFFLE_SEED; logs in build/whole-logs)"
echo "-- ${#programs[@]} programs passed whole (seed $SHUFFLE_SEED)"

echo "== level files check"
check=build/tools/levelgen/spanwise-levels
[ -x "$check" ] || fail "the level checker $check was not built"
"$check" check resources/packs

# ---------------------------------------------------------------------------------------------
# The five stages. Each runs in a subshell of its own with STAGE_JOBS, its share of the cores.

# Every level of every pack played through the play mode's touch path, one process per pack.
stage_autoplay() {
  build/src/spanwise --autoplay --threads "$STAGE_JOBS" --autoplay-folder "$ROOT/build/autoplay"
}

stage_fuzz() {
  command -v clang++ >/dev/null || fail "clang++ is needed for the fuzz targets (scripts/install-deps.sh installs it)"
  cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DSPANWISE_FUZZ=ON -DSPANWISE_DESKTOP=OFF >/dev/null
  # One target per fuzz/fuzz_*.cpp; only they are built here (the rest of the tree is the other
  # stages' work).
  local expected=() targets=() f
  for f in fuzz/fuzz_*.cpp; do expected+=("$(basename "$f" .cpp)"); done
  [ ${#expected[@]} -gt 0 ] || fail "no fuzz target in fuzz/"
  cmake --build build-fuzz -j"$STAGE_JOBS" --target "${expected[@]}"
  for f in "${expected[@]}"; do
    [ -x "build-fuzz/fuzz/$f" ] || fail "the fuzz target $f was not built"
    targets+=("build-fuzz/fuzz/$f")
  done
  mkdir -p build-fuzz/logs
  # At most STAGE_JOBS targets at once; each writes its crash artefacts under build-fuzz/artifacts
  # and its exit code beside its log.
  local names=() name corpus running=0
  for f in "${targets[@]}"; do
    name=$(basename "$f")
    corpus="fuzz/corpus/${name#fuzz_}"
    mkdir -p "build-fuzz/corpus/$name" "build-fuzz/artifacts/$name"
    rm -f "build-fuzz/logs/$name.rc"
    ( rc=0
      "$f" -max_total_time="$FUZZ_SECONDS" -rss_limit_mb=2048 -print_final_stats=0 \
           -artifact_prefix="build-fuzz/artifacts/$name/" \
           "build-fuzz/corpus/$name" $( [ -d "$corpus" ] && echo "$corpus" ) >"build-fuzz/logs/$name.log" 2>&1 || rc=$?
      echo "$rc" >"build-fuzz/logs/$name.rc" ) &
    names+=("$name")
    running=$((running + 1))
    if [ "$running" -ge "$STAGE_JOBS" ]; then wait -n || true; running=$((running - 1)); fi
  done
  wait
  local failed=0
  for name in "${names[@]}"; do
    if [ "$(cat "build-fuzz/logs/$name.rc" 2>/dev/null)" = 0 ]; then
      echo "-- $name: $(tail -n 1 "build-fuzz/logs/$name.log")"
    else
      failed=1
      echo "-- $name FAILED; its whole report:"
      cat "build-fuzz/logs/$name.log"
      echo "-- artefacts: $(ls -d build-fuzz/artifacts/"$name"/* 2>/dev/null | tr '\n' ' ')"
    fi
  done
  [ "$failed" -eq 0 ] || fail "a fuzz target failed"
}

stage_asan() {
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DSPANWISE_SANITIZE=address >/dev/null
  cmake --build build-asan -j"$STAGE_JOBS"
  # Mesa's software rasteriser starts a thread per core; LeakSanitizer's stop-the-world pass over
  # that many threads has crashed its own tracer under load, so the window tests draw on one thread.
  asan_ctest() {
    (cd build-asan && LP_NUM_THREADS=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
       ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions="$ROOT/tests/lsan.supp" \
       ctest --output-on-failure --timeout 900 "$@")
  }
  if ! asan_ctest -j"$STAGE_JOBS" --output-log asan-ctest.log; then
    # The tracer still crashes now and then while it stops the threads at exit ("LeakSanitizer has
    # encountered a fatal error" after the test passed). When that is every failure, those tests
    # run once more, one at a time; any other failure fails the stage as it is.
    local failed crashed
    failed=$(wc -l <build-asan/Testing/Temporary/LastTestsFailed.log)
    crashed=$(grep -c "LeakSanitizer has encountered a fatal error" build-asan/asan-ctest.log || true)
    [ "$crashed" -ge "$failed" ] || fail "ASan ctest failed"
    echo "-- $failed test(s) lost to LeakSanitizer's tracer crash; running them again"
    asan_ctest --rerun-failed || fail "ASan ctest failed again"
  fi
  # A test that frees what a later one still holds only shows when they share a process; the
  # quick programs run whole here too (the game and window ones take minutes under ASan).
  local program
  for program in engine_tests framework_tests model_tests host_tests; do
    LP_NUM_THREADS=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ASAN_OPTIONS=detect_leaks=1 \
      LSAN_OPTIONS=suppressions="$ROOT/tests/lsan.supp" \
      "build-asan/tests/$program" --gtest_shuffle --gtest_random_seed="$SHUFFLE_SEED" >"build-asan/$program.whole.log" 2>&1 ||
      { tail -n 100 "build-asan/$program.whole.log"; fail "build-asan/tests/$program fails run whole (seed $SHUFFLE_SEED)"; }
  done
}

stage_tsan() {
  cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DSPANWISE_SANITIZE=thread -DSPANWISE_DESKTOP=OFF >/dev/null
  cmake --build build-tsan -j"$STAGE_JOBS" --target engine_tests framework_tests model_tests game_tests
  (cd build-tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
     ctest --output-on-failure -j"$STAGE_JOBS" --timeout 900 -L '^(engine|framework|model|game)_tests$')
}

stage_package() {
  bash scripts/test-package.sh build
}

# The browser page built with Emscripten and played in headless Chromium.
stage_web() {
  JOBS="$STAGE_JOBS" bash scripts/test-web.sh
}

# A stage with its share of the cores, its output in its log and its time on the last line.
stage() {
  local s=$1 began=$SECONDS
  STAGE_JOBS=$2
  set -euo pipefail
  echo "-- $s on $STAGE_JOBS job(s)"
  "stage_$s"
  echo "-- $s took $(( SECONDS - began )) s"
}

mkdir -p build/stage-logs
status=0
report() {  # $1 the stage, $2 its exit code
  if [ "$2" -eq 0 ]; then
    echo "== $1: passed ($(tail -n 1 "build/stage-logs/$1.log" | sed 's/^-- //'))"
    [ "$1" = fuzz ] && grep '^-- fuzz_' "build/stage-logs/$1.log" || true
    [ "$1" = autoplay ] && grep '^autoplay: ' "build/stage-logs/$1.log" || true
  else
    status=1
    echo "== $1: FAILED; its log:"
    cat "build/stage-logs/$1.log"
  fi
}

# The autoplay takes seconds on every core, and runs first, alone.
echo "== autoplay of every level (logs in build/stage-logs)"
rc=0
run stage autoplay "$JOBS" >build/stage-logs/autoplay.log 2>&1 || rc=$?
report autoplay "$rc"

# The Debian package, built from the normal build, checked and installed on a clean Debian tree:
# half a minute of one core (the tree is made once and kept in ~/.cache/spanwise).
echo "== the Debian package (logs in build/stage-logs)"
rc=0
run stage package 1 >build/stage-logs/package.log 2>&1 || rc=$?
report package "$rc"

# The four others side by side, sharing the cores by the work each has (its time by its jobs in one
# run on 8 jobs split 1, 4, 2, 1: ASan 166 s x 4, TSan 185 s x 2, fuzz 338 s, browser 135 s): about
# two ninths each for the fuzz targets and ThreadSanitizer, one for the browser, the rest for
# AddressSanitizer, at least one job each. Below five jobs they run one after another.
STAGES=(fuzz asan tsan web)
declare -A SHARE=() PID_OF=()
if [ "$JOBS" -ge 5 ]; then
  two=$(( (2 * JOBS + 4) / 9 )) one=$(( (JOBS + 4) / 9 ))
  SHARE=([fuzz]=$two [tsan]=$two [web]=$one [asan]=$(( JOBS - 2 * two - one )))
  echo "== fuzz targets, AddressSanitizer + UBSan, ThreadSanitizer, browser (side by side on" \
       "${SHARE[fuzz]}, ${SHARE[asan]}, ${SHARE[tsan]} and ${SHARE[web]} jobs; logs in build/stage-logs)"
  for s in "${STAGES[@]}"; do
    spawn stage "$s" "${SHARE[$s]}" >"build/stage-logs/$s.log" 2>&1
    PID_OF[$s]=$SPAWNED
  done
else
  echo "== fuzz targets, AddressSanitizer + UBSan, ThreadSanitizer, browser (one after another on $JOBS job(s); logs in build/stage-logs)"
fi
for s in "${STAGES[@]}"; do
  rc=0
  if [ "$JOBS" -ge 5 ]; then
    wait "${PID_OF[$s]}" || rc=$?
    forget "${PID_OF[$s]}"
  else
    run stage "$s" "$JOBS" >"build/stage-logs/$s.log" 2>&1 || rc=$?
  fi
  report "$s" "$rc"
done
[ "$status" -eq 0 ] || fail "a stage failed"
echo "== all tests passed in $(( $(date +%s) - START )) s"
