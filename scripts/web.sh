#!/usr/bin/env bash
# Builds Spanwise for the browser into build-web/ and serves it on 127.0.0.1.
#   bash scripts/web.sh [--port N] [--build-only]
# The libraries the page links are built once from Debian's source packages (scripts/web-sysroot.sh)
# and kept in the user's cache folder (SPANWISE_WEB_SYSROOT overrides it), so later builds reuse
# them. EMSCRIPTEN_TOOLCHAIN names another Emscripten toolchain file than Debian's.
set -euo pipefail
cd "$(dirname "$0")/.."
PORT=8080
SERVE=1
while [ $# -gt 0 ]; do
  case "$1" in
    --port) PORT=${2:?--port needs a number}; shift 2 ;;
    --build-only) SERVE=0; shift ;;
    -h|--help) sed -n 2,6p "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown option $1" >&2; exit 2 ;;
  esac
done

bash scripts/install-deps.sh --web
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
JOBS=${JOBS:-$(nproc)}
SYSROOT=${SPANWISE_WEB_SYSROOT:-${XDG_CACHE_HOME:-$HOME/.cache}/spanwise/web-sysroot}
# The sysroot and the game are built with one toolchain, Debian's unless EMSCRIPTEN_TOOLCHAIN names another.
export EMSCRIPTEN_TOOLCHAIN=${EMSCRIPTEN_TOOLCHAIN:-/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake}
TOOLCHAIN=$EMSCRIPTEN_TOOLCHAIN
[ -f "$TOOLCHAIN" ] || { echo "web.sh: no toolchain file $TOOLCHAIN" >&2; exit 1; }
JOBS=$JOBS bash scripts/web-sysroot.sh "$SYSROOT"

# A build configured against another sysroot (or an older one) or another toolchain keeps their
# paths in its cache, and CMake reads a toolchain only on the first configure: start over.
if ! cmp -s "$SYSROOT/.stamp" build-web/game/.sysroot-stamp 2>/dev/null ||
   ! grep -qxF "SPANWISE_WEB_SYSROOT:PATH=$SYSROOT" build-web/game/CMakeCache.txt 2>/dev/null ||
   ! grep -q "^CMAKE_TOOLCHAIN_FILE:[A-Z]*=$TOOLCHAIN\$" build-web/game/CMakeCache.txt 2>/dev/null; then
  rm -rf build-web/game
  mkdir -p build-web/game
  cp "$SYSROOT/.stamp" build-web/game/.sysroot-stamp
fi
cmake -S . -B build-web/game -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
      -DCMAKE_CROSSCOMPILING_EMULATOR="node;--no-experimental-fetch" -DSPANWISE_WEB_SYSROOT="$SYSROOT" >/dev/null
cmake --build build-web/game -j"$JOBS"
rm -rf build-web/dist
mkdir -p build-web/dist
cp web/index.html web/manifest.webmanifest web/spanwise-audio.js build-web/game/src/spanwise.{js,wasm,data,worker.js} build-web/dist/
mkdir -p build-web/dist/icons
cp resources/icons/hicolor/192x192/apps/spanwise.png build-web/dist/icons/spanwise-192.png
cp resources/icons/hicolor/512x512/apps/spanwise.png build-web/dist/icons/spanwise-512.png
cp resources/icons/hicolor/scalable/apps/spanwise.svg build-web/dist/icons/spanwise.svg
# The offline worker caches every file of this build under a version made from their contents.
files=$(cd build-web/dist && find . -type f ! -name sw.js | sed 's|^\./||' | sort)
version=$(cd build-web/dist && cat $files | sha256sum | cut -c1-16)
list=$(printf "'./', "; for f in $files; do [ "$f" = index.html ] || printf "'%s', " "$f"; done)
sed -e "s|@VERSION@|$version|" -e "s|@FILES@|${list%, }|" web/sw.js >build-web/dist/sw.js
echo "web.sh: page in build-web/dist ($(du -sh build-web/dist | cut -f1); $(cat build-web/dist/spanwise.{wasm,data,js} | gzip -6 | wc -c) bytes gzipped)"
[ "$SERVE" = 1 ] || exit 0
exec node web/serve.mjs --root build-web/dist --port "$PORT"
