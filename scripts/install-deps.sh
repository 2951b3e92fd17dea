#!/usr/bin/env bash
# Installs the Debian packages Spanwise needs, and nothing it already has. Safe to run again.
#   bash scripts/install-deps.sh [--game | --web | --all]
#     --game  building and playing the desktop game (scripts/play.sh)
#     --web   the browser build (scripts/web.sh): the Emscripten toolchain, Node.js and a deb-src
#             entry for the library sources it compiles
#     --all   everything the tests need: the game, the tools, the sanitizer and fuzz builds, the
#             window tests' virtual display and the browser build with its test (the default;
#             scripts/test.sh and CI use it)
set -euo pipefail

WANT=all
case "${1:---all}" in
  --game) WANT=game ;;
  --web) WANT=web ;;
  --all) WANT=all ;;
  -h|--help) sed -n 2,9p "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  *) echo "install-deps: unknown option $1 (--game, --web or --all)" >&2; exit 2 ;;
esac

BUILD=(build-essential cmake pkg-config)
# The game's libraries, and the software OpenGL drivers for a machine without a GPU driver.
# Configuring the tree also looks for GoogleTest and FreeType (the tests and the font builder).
GAME=(
  zlib1g-dev libpng-dev libjpeg-dev libjsoncpp-dev libtinyxml2-dev libfreetype-dev
  libsdl2-dev libsdl2-mixer-dev libgl-dev libgl1-mesa-dri
  libgtest-dev libgmock-dev
)
# The tests on top: the fuzz targets' compiler (its runtimes follow below), Google Benchmark, the
# art and sound builders' Cairo and libvorbis, the window tests' virtual display, the fonts the
# font builder reads, the Debian package's checks with the clean Debian tree it is installed into,
# a JDK (libspanwise.so is built against its jni.h, and its JVM test runs on it), and the puzzle
# collection's Bridges program that the puzzle-ID test runs against.
TESTS=(
  git clang libbenchmark-dev
  libcairo2-dev libvorbis-dev libsdl2-image-dev
  mesa-utils xvfb xauth xdotool
  fonts-dejavu-core fonts-noto-cjk
  lintian appstream desktop-file-utils debootstrap
  openjdk-17-jdk-headless
  sgt-puzzles
)
# The browser build and its test: the compiler, the sources of the libraries it links (apt-get
# source unpacks them with dpkg-source), and the browser the test drives.
WEB=(emscripten node-acorn dpkg-dev chromium)

PACKAGES=("${BUILD[@]}")
case "$WANT" in
  game) PACKAGES+=("${GAME[@]}") ;;
  web) PACKAGES+=("${WEB[@]}") ;;
  all) PACKAGES+=("${GAME[@]}" "${TESTS[@]}" "${WEB[@]}") ;;
esac
# Node.js and npm for the browser test and the page server's, unless a Node.js of another origin
# is already there.
if [ "$WANT" != game ]; then
  command -v node >/dev/null && command -v npm >/dev/null || PACKAGES+=(nodejs npm)
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
apt_install() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "install-deps: installing ${missing[*]}"
  if [ "$UPDATED" = 0 ]; then
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
    UPDATED=1
  fi
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
  INSTALLED=1
}
UPDATED=0
INSTALLED=0

# scripts/web-sysroot.sh builds from Debian's source packages: apt needs a deb-src entry for them.
# Only the browser build asks for it; a player's apt sources stay as they are.
if [ "$WANT" != game ]; then
  DEB_SRC=/etc/apt/sources.list.d/spanwise-deb-src.sources
  if ! grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
    echo "install-deps: adding a deb-src entry for $suite ($DEB_SRC)"
    printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s %s-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      "$suite" "$suite" | $SUDO tee "$DEB_SRC" >/dev/null
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
    UPDATED=1
  fi
fi

apt_install "${PACKAGES[@]}"

# The fuzz targets link clang's libFuzzer and sanitizer runtimes, packaged per clang version and
# only recommended by clang: the ones of the clang now installed.
if [ "$WANT" = all ]; then
  major=$(clang -dumpversion | cut -d. -f1)
  [ -n "$major" ] || { echo "install-deps: cannot tell the installed clang's version" >&2; exit 1; }
  apt_install "libclang-rt-$major-dev"
fi

[ "$INSTALLED" = 1 ] || echo "install-deps: all packages present"
