#!/usr/bin/env bash
# Builds the libraries the browser build links (zlib, libpng, libjpeg-turbo, jsoncpp, tinyxml2, libogg,
# libvorbis, SDL2, SDL2_mixer) with Emscripten from Debian's own source packages into a sysroot.
# Emscripten's ports would download their sources at build time; Debian's sources are the ones the
# desktop build already trusts, and apt verifies them.
# Usage: scripts/web-sysroot.sh [SYSROOT]   (default: build-web/sysroot; rebuilt only when missing)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
SYSROOT=$(realpath -m "${1:-build-web/sysroot}")
WORK="$ROOT/build-web/src"
JOBS=${JOBS:-$(nproc)}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
# The game keeps its background threads (texture decoding, the cloud stand-in) in the browser, so every
# object linked into the page is built for shared memory.
WEB_CFLAGS="-pthread"
DEBIAN_TOOLCHAIN=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
EMSCRIPTEN_TOOLCHAIN=${EMSCRIPTEN_TOOLCHAIN:-$DEBIAN_TOOLCHAIN}
# The list and its order; bump STAMP when a flag below changes so cached sysroots are rebuilt.
PACKAGES=(zlib libpng1.6 libjpeg-turbo libjsoncpp tinyxml2 libogg libvorbis libsdl2 libsdl2-mixer)
STAMP="v3-pthread-static-vorbis ${PACKAGES[*]}"
# Libraries of another toolchain are not this one's: the stamp names a toolchain other than Debian's.
[ "$EMSCRIPTEN_TOOLCHAIN" = "$DEBIAN_TOOLCHAIN" ] ||
  STAMP="$STAMP toolchain=$EMSCRIPTEN_TOOLCHAIN"

if [ -f "$SYSROOT/.stamp" ] && [ "$(cat "$SYSROOT/.stamp")" = "$STAMP" ]; then
  echo "web-sysroot: $SYSROOT is up to date"
  exit 0
fi

command -v emcmake >/dev/null || { echo "web-sysroot: emcmake not found (run scripts/install-deps.sh --web)" >&2; exit 1; }
rm -rf "$SYSROOT" "$WORK"
mkdir -p "$SYSROOT" "$WORK"


fetch() { # extracts Debian's source package $1 with its patches; sets $src to its folder under $WORK
  local pkg=$1
  src=$(cd "$WORK" && apt-get source -q "$pkg" >"$WORK/$pkg.fetch.log" 2>&1 && \
        grep -o "dpkg-source: info: extracting .* in [^ ]*" "$WORK/$pkg.fetch.log" | awk '{print $NF}')
  [ -n "$src" ] && [ -d "$WORK/$src" ] || {
    echo "web-sysroot: apt-get source $pkg failed (a deb-src entry is needed: scripts/install-deps.sh --web)" >&2
    tail -n 5 "$WORK/$pkg.fetch.log" >&2; exit 1; }
  echo "web-sysroot: $pkg ($src)"
}

build() { # $1 package, rest: cmake options
  local pkg=$1; shift
  fetch "$pkg"
  # emcmake's emulator flag (--experimental-wasm-threads) makes Node 20 exit with 9, which configure-time
  # checks would read as their answer (size_t of 9 bytes); Node's built-in fetch cannot read file paths.
  cmake -S "$WORK/$src" -B "$WORK/$src/build-em" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$EMSCRIPTEN_TOOLCHAIN" -DCMAKE_CROSSCOMPILING_EMULATOR="node;--no-experimental-fetch" \
      -DCMAKE_INSTALL_PREFIX="$SYSROOT" -DCMAKE_PREFIX_PATH="$SYSROOT" -DCMAKE_FIND_ROOT_PATH="$SYSROOT" \
      -DCMAKE_C_FLAGS="$WEB_CFLAGS" -DCMAKE_CXX_FLAGS="$WEB_CFLAGS" -DBUILD_SHARED_LIBS=OFF "$@" >"$WORK/$pkg.configure.log" 2>&1 || { tail -n 30 "$WORK/$pkg.configure.log" >&2; exit 1; }
  cmake --build "$WORK/$src/build-em" -j"$JOBS" >"$WORK/$pkg.build.log" 2>&1 || { tail -n 30 "$WORK/$pkg.build.log" >&2; exit 1; }
  cmake --install "$WORK/$src/build-em" >"$WORK/$pkg.install.log" 2>&1 || { tail -n 30 "$WORK/$pkg.install.log" >&2; exit 1; }
}

# Debian's zlib source drops the Windows resource its CMake file names, so zlib uses its own configure.
fetch zlib
(cd "$WORK/$src" && CFLAGS="-O2 $WEB_CFLAGS" emconfigure ./configure --static --prefix="$SYSROOT" >"$WORK/zlib.configure.log" 2>&1 &&
   emmake make -j"$JOBS" libz.a >"$WORK/zlib.build.log" 2>&1 && emmake make install >"$WORK/zlib.install.log" 2>&1) ||
  { tail -n 30 "$WORK"/zlib.*.log >&2; exit 1; }
build libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DZLIB_ROOT="$SYSROOT"
build libjpeg-turbo -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
build libjsoncpp -DJSONCPP_WITH_TESTS=OFF -DJSONCPP_WITH_POST_BUILD_UNITTEST=OFF -DBUILD_OBJECT_LIBS=OFF \
      -DBUILD_STATIC_LIBS=ON -DJSONCPP_WITH_PKGCONFIG_SUPPORT=ON
build tinyxml2 -Dtinyxml2_BUILD_TESTING=OFF
build libogg -DINSTALL_DOCS=OFF
build libvorbis -DOGG_ROOT="$SYSROOT"
build libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
build libsdl2-mixer -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VORBIS=VORBISFILE \
      -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF \
      -DSDL2MIXER_WAVE=ON -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
      -DSDL2MIXER_VORBIS_VORBISFILE_SHARED=OFF

# pkg-config files name the folder they were installed to: make them relative so the sysroot may move.
sed -i 's|^prefix=.*|prefix=${pcfiledir}/../..|' "$SYSROOT"/lib/pkgconfig/*.pc
echo "$STAMP" > "$SYSROOT/.stamp"
echo "web-sysroot: built $SYSROOT"
