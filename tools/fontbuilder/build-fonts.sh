#!/usr/bin/env bash
# Regenerates the game's bitmap fonts under resources/ (run from anywhere; uses build-fonts/ in the
# repository root unless BUILD_DIR is set).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${BUILD_DIR:-$root/build-fonts}"
cmake -S "$root" -B "$build" -DSPANWISE_BENCH=OFF -DSPANWISE_DESKTOP=OFF >/dev/null
cmake --build "$build" --target fonts -j4
