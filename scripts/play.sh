#!/usr/bin/env bash
# Installs what the game needs, builds Spanwise and starts the game in a window. Arguments go to
# the game (`bash scripts/play.sh --level 0:0`, `bash scripts/play.sh --help`).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --game
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target spanwise
exec ./build/src/spanwise "$@"
