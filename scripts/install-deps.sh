#!/usr/bin/env bash
# Installs the Debian packages Spanwise needs to build, run and test. Safe to run again.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libjsoncpp-dev zlib1g-dev libpng-dev libjpeg-dev libfreetype-dev libtinyxml2-dev
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev
  libcairo2-dev libvorbis-dev
  libgl-dev libgl1-mesa-dri mesa-utils
  xvfb xauth xdotool
  fonts-dejavu-core
  # The Debian package's checks and the clean Debian tree it is installed into.
  lintian appstream desktop-file-utils debootstrap
  # The browser build and its test: the compiler, the sources of the libraries it links
  # (apt-get source unpacks them with dpkg-source), and the browser the test drives.
  emscripten node-acorn dpkg-dev chromium
)
# Node.js and npm for the browser test, unless a Node.js of another origin is already there.
command -v node >/dev/null && command -v npm >/dev/null || PACKAGES+=(nodejs npm)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# scripts/web-sysroot.sh builds from Debian's source packages: apt needs a deb-src entry for them.
DEB_SRC=/etc/apt/sources.list.d/spanwise-deb-src.sources
if ! grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  echo "install-deps: adding a deb-src entry for $suite ($DEB_SRC)"
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s %s-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$suite" "$suite" | $SUDO tee "$DEB_SRC" >/dev/null
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
fi

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi
echo "install-deps: installing ${missing[*]}"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
