#!/usr/bin/env bash
# Installs what is needed, builds Spanwise and runs every test: the normal build with its unit tests
# (each test alone under ctest, then each test program whole in shuffled order) and the level
# files check, then three stages side by side: the fuzz targets (bounded runs, in
# parallel), the whole suite under AddressSanitizer + UBSan, and the engine, framework and game
# suites under ThreadSanitizer. Any stage that cannot run (a tool missing, a target not built)
# fails the script: nothing is skipped quietly.
#
# Knobs (environment):
#   FUZZ_SECONDS  how long each fuzz target runs (default 20)
#   SHUFFLE_SEED  the order of the whole-program runs after ctest (default 2027)
#   JOBS          parallel build and test jobs in all (default: the number of cores)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
JOBS=${JOBS:-$(nproc)}
# The three side-by-side stages share the cores.
STAGE_JOBS=$(( JOBS >= 3 ? (JOBS + 2) / 3 : 1 ))
FUZZ_SECONDS=${FUZZ_SECONDS:-20}
START=$(date +%s)

fail() { echo "test.sh: $*" >&2; exit 1; }

bash scripts/install-deps.sh

# The desktop tests need a display; make a virtual one when none is there.
XVFB_PID=""
STAGE_PIDS=()
cleanup() {
  for pid in "${STAGE_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  command -v Xvfb >/dev/null || fail "no display and no Xvfb to make one (scripts/install-deps.sh installs it)"
  for n in $(seq 90 120); do
    if [ ! -e /tmp/.X11-unix/X$n ] && [ ! -e /tmp/.X$n-lock ]; then
      Xvfb :$n -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
      XVFB_PID=$!
      export DISPLAY=:$n
      sleep 1
      break
    fi
  done
  [ -n "$XVFB_PID" ] || fail "no free display number for Xvfb"
fi
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export SPANWISE_QUIET_LOG=1
# Nothing a test run writes lands in the user's own progress folder.
export SPANWISE_DATA_DIR="$ROOT/build/test-data"

echo "== build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSPANWISE_BENCH=ON >/dev/null
cmake --build build -j"$JOBS"
echo "== tests"
(cd build && ctest --output-on-failure -j"$JOBS" --timeout 600)

echo "== each test program whole, shuffled"
# ctest gives every test a process of its own, so a test that leans on what an earlier one left
# behind (search paths, caches, singletons) or leaves something behind only shows when a program
# runs all its tests in one process, as a developer runs it by hand. The order is shuffled with a
# fixed seed (SHUFFLE_SEED) so a failure can be replayed.
SHUFFLE_SEED=${SHUFFLE_SEED:-2027}
mkdir -p build/whole-logs
programs=(build/tests/*_tests build/tools/*/*_tests)
[ -x build/tests/game_tests ] && [ -x build/tests/desktop_tests ] || fail "the test programs were not built"
whole_pids=()
for program in "${programs[@]}"; do
  "$program" --gtest_shuffle --gtest_random_seed="$SHUFFLE_SEED" >"build/whole-logs/$(basename "$program").log" 2>&1 &
  whole_pids+=($!)
done
whole_failed=0
for i in "${!programs[@]}"; do
  if ! wait "${whole_pids[$i]}"; then
    whole_failed=1
    echo "-- ${programs[$i]} failed run whole (replay: ${programs[$i]} --gtest_shuffle --gtest_random_seed=$SHUFFLE_SEED):"
    grep -E '^\[  FAILED  \] |: Failure|unexpected log line' "build/whole-logs/$(basename "${programs[$i]}").log" | head -n 40
  fi
done
[ "$whole_failed" -eq 0 ] || fail "a test program fails when its tests share one process (seed $SHUFFLE_SEED; logs in build/whole-logs)"
echo "-- ${#programs[@]} programs passed whole (seed $SHUFFLE_SEED)"

echo "== level files check"
check=build/tools/levelgen/spanwise-levels
[ -x "$check" ] || fail "the level checker $check was not built"
"$check" check resources/packs

# ---------------------------------------------------------------------------------------------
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

# Every level of every pack played through the play mode's touch path, one process per pack.
stage_autoplay() {
  build/src/spanwise --autoplay --threads "$STAGE_JOBS" --autoplay-folder "$ROOT/build/autoplay"
}

# The browser page built with Emscripten and played in headless Chromium.
stage_web() {
  JOBS="$STAGE_JOBS" bash scripts/test-web.sh
}

mkdir -p build/stage-logs
STAGES=(autoplay fuzz asan tsan web)
for s in "${STAGES[@]}"; do
  ( set -euo pipefail; "stage_$s" ) >"build/stage-logs/$s.log" 2>&1 &
  STAGE_PIDS+=($!)
done
echo "== autoplay of every level, fuzz targets, AddressSanitizer + UBSan, ThreadSanitizer, browser (side by side; logs in build/stage-logs)"
status=0
for i in "${!STAGES[@]}"; do
  s=${STAGES[$i]}
  if wait "${STAGE_PIDS[$i]}"; then
    echo "== $s: passed"
    [ "$s" = fuzz ] && grep '^-- ' "build/stage-logs/$s.log" || true
    [ "$s" = autoplay ] && grep '^autoplay: ' "build/stage-logs/$s.log" || true
  else
    status=1
    echo "== $s: FAILED; its log:"
    cat "build/stage-logs/$s.log"
  fi
done
STAGE_PIDS=()
[ "$status" -eq 0 ] || fail "a stage failed"
echo "== all tests passed in $(( $(date +%s) - START )) s"
