#!/usr/bin/env bash
# Window-tree snapshot on a real X server (Xvfb) with 300 top-level windows of 4 children
# each: the level-by-level snapshot against reading the tree one request at a time, measured
# in the same run (medians of 9).
set -euo pipefail
build="${1:-build}"
for n in $(seq 90 140); do
  [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
done
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 100); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.05; done
DISPLAY="$display" QT_QPA_PLATFORM=offscreen "$build/bench/window_snapshot"
