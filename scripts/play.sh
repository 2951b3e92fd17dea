#!/usr/bin/env bash
# Installs what the game needs, builds Spanwise and starts the game in a window. Arguments go to
# the game (`bash scripts/play.sh --level 0:0`, `bash scripts/play.sh --help`).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --game
# The shared core a phone's host loads (libspanwise.so, SPANWISE_JNI) needs a JDK and is no part of
# the game here: a new build folder leaves it out, one the tests configured keeps it (switching it
# would rebuild everything).
jni=()
[ -f build/CMakeCache.txt ] || jni=(-DSPANWISE_JNI=OFF)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${jni[@]}" >/dev/null
cmake --build build -j"$(nproc)" --target spanwise
exec ./build/src/spanwise "$@"
