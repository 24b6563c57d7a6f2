#!/usr/bin/env bash
# Installs every Debian package Tovix builds, runs and tests with. Idempotent and non-interactive.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config ccache git
  qt6-base-dev qt6-base-dev-tools libqt6svg6-dev qt6-svg-dev
  qt6-webengine-dev qt6-webengine-dev-tools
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
  librlottie-dev
  fonts-noto-cjk fonts-noto-color-emoji
  libbenchmark-dev libgl-dev libxkbcommon-dev curl
  xvfb xauth xdg-utils desktop-file-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
