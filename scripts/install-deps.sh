#!/usr/bin/env bash
# Installs every Debian package the build, the program, the tests and the benchmarks need.
# Idempotent: packages already present are not reinstalled, and apt is only asked when
# something is missing.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config clang clang-format libclang-rt-14-dev
  # Qt 6
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-image-formats-plugins
  qt6-qpa-plugins libqt6svg6 qt6-websockets-dev qt6-translations-l10n
  # X11 / xcb for the platform backend
  libx11-dev libx11-xcb-dev libxcb1-dev libxcb-shm0-dev libxcb-xfixes0-dev libxcb-randr0-dev
  libxcb-shape0-dev libxcb-xtest0-dev libxcb-keysyms1-dev libxcb-icccm4-dev libxcb-ewmh-dev
  libxcb-image0-dev
  # image codecs
  libpng-dev libjpeg-dev libgif-dev libopenjp2-7-dev libtiff-dev zlib1g-dev libexiv2-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth icewm xdotool x11-utils x11-xserver-utils xclip xserver-xorg-video-dummy
  xserver-xorg-core scrot hyperfine imagemagick python3 python3-tk
  # the desktop's mail hand-over, and a CUPS queue that prints to PDF for the printing tests
  xdg-utils cups printer-driver-cups-pdf
  # a real browser for the scrolling capture tests
  chromium
  # independent decoders that check the files the program writes
  poppler-utils libopenjp2-tools libtiff-tools
  # checks of the installed desktop files and manual page
  desktop-file-utils appstream groff-base
  fonts-noto-cjk fonts-dejavu-core
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
