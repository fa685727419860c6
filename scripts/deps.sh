#!/usr/bin/env bash
# Installs the Debian 12 packages Brenvale needs to build, run and test; skips what is present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config clang-format
  qt6-base-dev qt6-5compat-dev qt6-multimedia-dev qt6-serialport-dev libgl-dev
  qcoro-qt6-dev qtkeychain-qt6-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  socat lrzsz time python3 dbus dbus-x11 python3-dbusmock xvfb xauth poppler-utils iputils-ping
  fonts-dejavu-core xdotool imagemagick
  libglib2.0-bin curl chromium
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
