#!/usr/bin/env bash
# The Debian package, checked as a distribution would and installed as a player would: builds
# spanwise_VERSION_ARCH.deb from build/ (cpack), runs lintian (any error fails), validates the
# AppStream metadata and the desktop entry, then installs the package with apt on a clean Debian 12
# (a minimal debootstrap tree, made once and kept in ~/.cache/spanwise), runs the game there from
# another folder as an ordinary user (headless, and in a window when a display is given), removes the
# package and checks that the player's progress is still there.
#   bash scripts/test-package.sh [BUILD_DIR]     (default: build; must be configured and built)
# Runs as root (the chroot), through sudo when started by another user; part of scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD=$(realpath "${1:-build}")
CACHE=${XDG_CACHE_HOME:-$HOME/.cache}/spanwise
SUITE=bookworm
BASE="$CACHE/$SUITE-minbase.tar"
fail() { echo "test-package: $*" >&2; exit 1; }

# The clean tree is a chroot: as another user the script runs itself again through sudo.
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || fail "needs root (or sudo) to install into a clean Debian tree"
  exec sudo --preserve-env=DISPLAY,CI,XDG_CACHE_HOME bash "$0" "$@"
fi
for tool in cpack lintian appstreamcli desktop-file-validate debootstrap; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
done
[ -x "$BUILD/src/spanwise" ] || fail "no built program in $BUILD (build first)"

echo "-- package"
rm -f "$BUILD"/spanwise_*.deb
(cd "$BUILD" && cpack -G DEB >cpack.log 2>&1) || { cat "$BUILD/cpack.log"; fail "cpack failed"; }
deb=$(ls "$BUILD"/spanwise_*.deb)
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes; depends: $(dpkg-deb -f "$deb" Depends)"

echo "-- lintian"
# Root is how CI runs; lintian only warns about it.
lintian --fail-on error --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges' || true
lintian --fail-on error "$deb" >/dev/null 2>&1 || fail "lintian reports an error"

echo "-- metadata"
tmp=$(mktemp -d)
dpkg-deb -x "$deb" "$tmp/pkg"
appstreamcli validate --no-net "$tmp"/pkg/usr/share/metainfo/*.metainfo.xml
desktop-file-validate "$tmp"/pkg/usr/share/applications/*.desktop
# The entry names an icon the package installs.
icon=$(sed -n 's/^Icon=//p' "$tmp"/pkg/usr/share/applications/*.desktop)
[ -f "$tmp/pkg/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon $icon"
for size in 16 32 48 64 128 256 512; do
  [ -f "$tmp/pkg/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png" ] || fail "no ${size}px icon $icon"
done

echo "-- a clean $SUITE"
if [ ! -s "$BASE" ]; then
  mkdir -p "$CACHE"
  debootstrap --variant=minbase "$SUITE" "$tmp/base" http://deb.debian.org/debian >"$tmp/debootstrap.log" 2>&1 ||
    { tail -n 20 "$tmp/debootstrap.log"; fail "debootstrap failed"; }
  tar -C "$tmp/base" -cf "$BASE.part" . && mv "$BASE.part" "$BASE"
  rm -rf "$tmp/base"
fi
jail="$tmp/jail"
mkdir -p "$jail"
tar -C "$jail" -xf "$BASE"
mounted=()
cleanup() {
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[$i]}" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT
bind() { mkdir -p "$jail$1"; mount --bind "$1" "$jail$1"; mounted+=("$jail$1"); }
mount -t proc proc "$jail/proc"; mounted+=("$jail/proc")
bind /dev
cp /etc/resolv.conf "$jail/etc/resolv.conf"
cp "$deb" "$jail/tmp/"
inside() { chroot "$jail" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin:/usr/games \
  DEBIAN_FRONTEND=noninteractive HOME=/root "$@"; }
inside apt-get update -q >"$tmp/apt.log" 2>&1 || { tail -n 20 "$tmp/apt.log"; fail "apt-get update failed"; }
inside apt-get install -y -q "/tmp/$(basename "$deb")" >>"$tmp/apt.log" 2>&1 ||
  { tail -n 30 "$tmp/apt.log"; fail "apt install of the package failed"; }
echo "installed with $(grep -c '^Setting up' "$tmp/apt.log") packages"

echo "-- the game, as a player, from another folder"
inside useradd -m player
as_player() { chroot --userspec=player:player "$jail" /usr/bin/env -i \
  PATH=/usr/local/bin:/usr/bin:/bin:/usr/games HOME=/home/player SDL_AUDIODRIVER=dummy "$@"; }
out=$(as_player sh -c 'cd /tmp && spanwise --headless --frames 120 --level 0:0 2>&1') || { echo "$out"; fail "spanwise did not run"; }
echo "$out" | grep -q "game mode 2 shown after" || { echo "$out"; fail "the level did not open"; }
if echo "$out" | grep -qE '(^|[[:space:]])[WE]/'; then echo "$out"; fail "the installed game logged a warning or an error"; fi
[ -d "$jail/home/player/.local/share/spanwise" ] || fail "the game made no data folder under the player's ~/.local/share"
as_player spanwise --version
as_player man -w spanwise >/dev/null 2>&1 || [ -f "$jail/usr/share/man/man6/spanwise.6.gz" ] || fail "no manual page"
if [ -n "${DISPLAY:-}" ] && [ -S "/tmp/.X11-unix/X${DISPLAY#:}" ]; then
  bind /tmp/.X11-unix
  out=$(as_player env DISPLAY="$DISPLAY" sh -c 'cd /tmp && spanwise --frames 60 --screenshot /tmp/installed.png 2>&1') ||
    { echo "$out"; fail "the installed game did not open its window"; }
  [ -s "$jail/tmp/installed.png" ] || fail "the installed game's window drew nothing"
  cp "$jail/tmp/installed.png" "$BUILD/package-installed.png"
  echo "window: drawn (screenshot $BUILD/package-installed.png)"
elif [ "${CI:-}" = true ]; then
  fail "no display for the installed game's window (CI must give one)"
fi

echo "-- removal keeps the player's progress"
# What the player's progress file is made of does not matter here, only that it is left alone.
printf 'KV00 progress' >"$jail/home/player/.local/share/spanwise/save"
before=$(md5sum <"$jail/home/player/.local/share/spanwise/save")
inside apt-get purge -y -q spanwise >>"$tmp/apt.log" 2>&1 || fail "apt purge failed"
[ ! -e "$jail/usr/games/spanwise" ] || fail "the program is still there after purge"
[ "$(md5sum <"$jail/home/player/.local/share/spanwise/save")" = "$before" ] || fail "removing the package touched the progress"
echo "test-package: passed"
