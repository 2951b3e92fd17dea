#!/usr/bin/env bash
# Installs what is needed, builds Spanwise and runs every test: the normal build, the fuzz targets
# (bounded runs) and the whole suite once more under AddressSanitizer + UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
JOBS=$(nproc)

bash scripts/install-deps.sh

# The desktop tests need a display; make a virtual one when none is there.
XVFB_PID=""
cleanup() { [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  for n in $(seq 90 120); do
    if [ ! -e /tmp/.X11-unix/X$n ] && [ ! -e /tmp/.X$n-lock ]; then
      Xvfb :$n -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
      XVFB_PID=$!
      export DISPLAY=:$n
      sleep 1
      break
    fi
  done
fi
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export SPANWISE_QUIET_LOG=1

echo "== build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$JOBS"
echo "== tests"
(cd build && ctest --output-on-failure -j"$JOBS" --timeout 600)

for check in build/tools/*/spanwise-levels; do
  [ -x "$check" ] || continue
  echo "== level files check"
  "$check" check resources/packs
done

if command -v clang++ >/dev/null; then
  echo "== fuzz targets"
  cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DSPANWISE_FUZZ=ON -DSPANWISE_DESKTOP=OFF -DSPANWISE_BENCH=OFF >/dev/null
  cmake --build build-fuzz -j"$JOBS"
  for f in build-fuzz/fuzz/fuzz_*; do
    [ -x "$f" ] || continue
    name=$(basename "$f")
    corpus="fuzz/corpus/${name#fuzz_}"
    mkdir -p "build-fuzz/corpus/$name"
    echo "-- $name"
    "$f" -max_total_time="${FUZZ_SECONDS:-20}" -rss_limit_mb=2048 -print_final_stats=0 \
         "build-fuzz/corpus/$name" $( [ -d "$corpus" ] && echo "$corpus" ) 2>&1 | tail -n 2
  done
fi

echo "== tests under AddressSanitizer + UBSan"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DSPANWISE_SANITIZE=ON -DSPANWISE_BENCH=OFF >/dev/null
cmake --build build-asan -j"$JOBS"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Mesa's software rasteriser starts a thread per core; LeakSanitizer's stop-the-world pass over
# that many threads has crashed its own tracer under load, so the window tests draw on one thread.
export LP_NUM_THREADS=0
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions="$ROOT/tests/lsan.supp" \
   ctest --output-on-failure -j"$JOBS" --timeout 900)
echo "== all tests passed"
