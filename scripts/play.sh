#!/usr/bin/env bash
# Installs what is needed, builds Spanwise and starts the game in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target spanwise
exec ./build/src/spanwise "$@"
