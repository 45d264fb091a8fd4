#!/usr/bin/env bash
# Builds the Debian package, checks it with lintian, installs it on this machine as a user
# would (apt-get install ./file.deb), runs the installed program (--help, and a full-screen
# capture to a file under an X server of its own), and removes it again, leaving nothing
# behind. Installing needs root: elsewhere the test is skipped (exit 77) and says why.
set -euo pipefail
build="$1"
if [ "$(id -u)" != 0 ] || ! command -v apt-get >/dev/null; then
  echo "skipped: installing a package needs root and apt-get"; exit 77
fi
if dpkg-query -W -f='${Status}' korvelant-capture 2>/dev/null | grep -q "install ok installed"; then
  echo "skipped: korvelant-capture is installed on this machine already"; exit 77
fi
work="$(mktemp -d)"
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  DEBIAN_FRONTEND=noninteractive apt-get purge -y -q korvelant-capture >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

(cd "$build" && cpack -G DEB -B "$work" >/dev/null)
deb="$(ls "$work"/korvelant-capture_*.deb)"

# lintian's errors fail the test; its warnings are shown.
report="$(lintian --tag-display-limit 0 "$deb" 2>/dev/null || true)"
echo "$report"
if echo "$report" | grep -q '^E: '; then echo "lintian reports errors"; exit 1; fi

DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$deb" >/dev/null
[ -x /usr/bin/korvelant-capture ] || { echo "not installed in /usr/bin"; exit 1; }
/usr/bin/korvelant-capture --help | grep -q "capture active" || { echo "--help"; exit 1; }

# A full-screen capture from the installed program, on a screen of known size.
display=":$((200 + RANDOM % 300))"
Xvfb "$display" -screen 0 640x480x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
mkdir -m 700 "$work/runtime"
DISPLAY="$display" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" \
  KVC_BACKEND=x11 /usr/bin/korvelant-capture capture full --output "$work/shot.png"
size="$(od -An -tu1 -j16 -N8 "$work/shot.png" | awk '{print $3*256+$4 "x" $7*256+$8}')"
[ "$size" = "640x480" ] || { echo "the capture is $size"; exit 1; }

# Removed, every file of it is gone and dpkg keeps no trace of it.
files="$(dpkg -L korvelant-capture | while read -r f; do [ -f "$f" ] && echo "$f"; done)"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -q korvelant-capture >/dev/null
if dpkg-query -W korvelant-capture >/dev/null 2>&1; then
  echo "dpkg still knows the package"; exit 1
fi
left=0
for f in $files; do [ -e "$f" ] && { echo "left behind: $f"; left=1; }; done
exit $left
