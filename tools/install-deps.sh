#!/usr/bin/env bash
# Installs every Debian package the engine, the game and the tests need.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

PACKAGES=(
  cmake pkg-config g++ make git
  libsdl2-dev libsdl2-image-dev
  libluajit2-5.1-dev luajit2
  zlib1g-dev libssl-dev
  libgl-dev libglew-dev
  libbox2d-dev
  lua-socket-dev lua-filesystem-dev lua-sql-sqlite3-dev libsqlite3-dev uuid-dev
  librtaudio-dev libasound2-dev libvorbis-dev libogg-dev libsndfile1-dev
  pulseaudio pulseaudio-utils vorbis-tools
  libpng-dev libjpeg-dev libfreetype-dev fonts-dejavu-core
  libjansson-dev libtinyxml-dev gettext
  libgtest-dev libgmock-dev libbenchmark-dev
  zip unzip
  clang libclang-rt-14-dev clang-format
  xvfb xauth libgl1-mesa-dri
)

# Debian's older LuaJIT packages miscompile pairs/next loops (see the README,
# "Dependencies"); the luajit2 packages replace them and apt removes them here.
OBSOLETE=(libluajit-5.1-dev luajit libluajit-5.1-2)

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

missing=()
for p in "${PACKAGES[@]}"; do
  if ! installed "$p"; then missing+=("$p"); fi
done
stale=()
for p in "${OBSOLETE[@]}"; do
  if installed "$p"; then stale+=("$p-"); fi
done

if [ ${#missing[@]} -eq 0 ] && [ ${#stale[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing ${#missing[@]} Debian packages: ${missing[*]}"
if [ ${#stale[@]} -gt 0 ]; then echo "Removing ${#stale[@]} replaced packages: ${stale[*]%-}"; fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
log=$(mktemp)
# apt is quiet here (its output goes to the log, shown on failure): say what
# it is doing so a first run does not look hung.
fail() {
  tail -n 40 "$log"
  echo "Package installation failed ($1)" >&2
  exit 1
}
echo "  updating the package lists..."
$SUDO apt-get update -qq >"$log" 2>&1 || fail "apt-get update"
echo "  downloading and installing (about a minute on a fresh machine)..."
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" "${stale[@]}" >>"$log" 2>&1 ||
  fail "apt-get install"
echo "  done."
rm -f "$log"
