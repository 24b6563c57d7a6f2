#!/usr/bin/env bash
# Installs every Debian package Tovix builds, runs and tests with. Idempotent and non-interactive:
# with everything installed it runs no package manager and needs no network.
# Real package names only: dpkg-query never reports a virtual package installed, so one here would
# send every run to apt again.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config ccache git
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev
  qt6-webengine-dev qt6-webengine-dev-tools qt6-declarative-dev qt6-wayland
  qt6-httpserver-dev libmicrohttpd-dev
  qt6-image-formats-plugins libheif-dev
  qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  qcoro-qt6-dev
  qtkeychain-qt6-dev gnome-keyring dbus dbus-x11 libsecret-tools
  nlohmann-json3-dev libicu-dev
  libcmark-gfm-dev libcmark-gfm-extensions-dev
  libkissfft-dev
  libopencv-dev opencv-data
  python3
  librlottie-dev libfontconfig-dev
  fonts-noto-cjk fonts-noto-color-emoji
  libbenchmark-dev libgl-dev libxkbcommon-dev curl libcurl4-openssl-dev weston
  xvfb xauth xdg-utils desktop-file-utils
)

# Prints the names among the arguments that are not installed packages (one dpkg-query for all).
not_installed() {
  local installed
  # dpkg-query fails when any name is unknown, yet still lists the others.
  installed=$({ dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "$@" 2>/dev/null || true; } | awk '$1 == "ii" { print $2 }')
  local p
  for p in "$@"; do
    grep -qxF -- "$p" <<<"$installed" || echo "$p"
  done
}

mapfile -t missing < <(not_installed "${packages[@]}")
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"

mapfile -t still < <(not_installed "${missing[@]}")
if [ ${#still[@]} -gt 0 ]; then
  echo "setup.sh: not installed after apt-get (virtual or unknown package names?): ${still[*]}" >&2
  exit 1
fi
