#!/usr/bin/env bash
# Redraws every image and synthesises every sound under resources/ (run from anywhere; uses
# build-art/ in the repository root unless BUILD_DIR is set). The contact sheet of the images is
# written to the build folder as art-contact-sheet.png.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${BUILD_DIR:-$root/build-art}"
cmake -S "$root" -B "$build" -DSPANWISE_BENCH=OFF -DSPANWISE_DESKTOP=OFF >/dev/null
cmake --build "$build" --target art sounds -j4
