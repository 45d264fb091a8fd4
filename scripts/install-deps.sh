#!/usr/bin/env bash
# Installs every Debian package the build, the program, the tests and the benchmarks need.
# Idempotent: packages already present are not reinstalled, and apt is only asked when
# something is missing.
set -euo pipefail

PACKAGES=(
  # the build: compilers, CMake and Ninja, pkg-config for OpenJPEG and exiv2
  build-essential cmake ninja-build pkg-config
  # `make fuzz` (clang with libFuzzer and the sanitizers) and `make format-check`
  clang libclang-rt-14-dev clang-format
  # Qt 6: widgets, print support, network (the instance channel), multimedia (the capture
  # sound), web sockets (the browser's document interface of the scrolling capture), the
  # toolkit's TIFF/WebP/ICO readers and writers, the X11 platform plugin, the toolkit's own
  # texts in the program's language, SVG (the program's icons are SVG files)
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-websockets-dev qt6-svg-dev
  qt6-image-formats-plugins qt6-qpa-plugins qt6-translations-l10n
  # the program's translations: lupdate and lrelease with their CMake support, and OpenCC for
  # the Simplified Chinese made from the Traditional texts
  qt6-l10n-tools qt6-tools-dev opencc
  # the package (`make deb`): its checker, and what the installed program needs at run time
  lintian xdg-utils
  # the X11 backend: screen reading (shm), pointer images (xfixes), monitors (randr), window
  # shapes (shape), synthetic input (xtest), key symbols (keysyms); Xlib for the keyboard map
  libx11-dev libx11-xcb-dev libxcb1-dev libxcb-shm0-dev libxcb-xfixes0-dev libxcb-randr0-dev
  libxcb-shape0-dev libxcb-xtest0-dev libxcb-keysyms1-dev
  # the Wayland backend: the client library, its protocol scanner and the protocols published
  # with it (xdg-output), and the toolkit's Wayland plugin; its tests: a
  # headless compositor (sway), its screenshot tool to compare with (grim), keys typed into it
  # (wtype), its clipboard read back (wl-clipboard), and the desktop portal with its wlroots
  # backend on a session bus of their own (which needs PipeWire); the portal offers its
  # screenshot only with a backend that answers its access questions (the GTK one)
  libwayland-dev wayland-protocols qt6-wayland sway grim wtype wl-clipboard
  dbus-daemon pipewire xdg-desktop-portal xdg-desktop-portal-wlr xdg-desktop-portal-gtk
  # KDE Plasma: its compositor's fake-input protocol (the scrolling capture's input there), and
  # the compositor itself, headless, for the tests on that desktop (its screenshot service and
  # its scripting, which tells where the windows are)
  plasma-wayland-protocols kwin-wayland
  # our own codecs: JPEG (libjpeg), GIF (giflib), JPEG 2000 (OpenJPEG), deflate checks (zlib),
  # EXIF orientation (exiv2)
  libjpeg-dev libgif-dev libopenjp2-7-dev zlib1g-dev libexiv2-dev
  # the unit tests and the benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev hyperfine
  # the real-program tests: X servers, a window manager, input and screen tools
  xvfb xauth icewm xdotool x11-utils x11-xserver-utils xclip xserver-xorg-video-dummy
  xserver-xorg-core scrot imagemagick
  # programs we did not write, captured in the tests: a Tk program (python3-tk), a browser, a
  # GTK text window (zenity) and a Qt editor with menus, toolbar and status bar (featherpad)
  python3 python3-tk chromium zenity featherpad
  # run time: the desktop's mail hand-over (xdg-email) and printing (CUPS; the tests print to
  # PDF through cups-pdf)
  xdg-utils cups printer-driver-cups-pdf
  # independent decoders that check the files the program writes (PDF, JPEG 2000, TIFF)
  poppler-utils libopenjp2-tools libtiff-tools
  # checks of the installed desktop files and manual page
  desktop-file-utils appstream groff-base
  # fonts for the program's Chinese texts and the tests' pixel comparisons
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
