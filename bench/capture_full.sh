#!/usr/bin/env bash
# Whole-program capture figure: a full-screen capture written to a PNG file through the command
# line (no instance running), side by side with scrot on the same 3840x2160 Xvfb screen showing
# a realistic desktop. Prints the ratio of median wall times and of file sizes (ours / scrot),
# and the floor: the same capture written uncompressed (PPM), which is what start-up, the grab
# and writing the file cost without any PNG encoding.
set -euo pipefail
build="${1:-build}"
prog="$(cd "$build" && pwd)/bin/korvelant-capture"
scene="$(cd "$build" && pwd)/bench/desktop_scene"
runs="${RUNS:-15}"
work="$(mktemp -d)"
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

display=""
for n in $(seq 150 250); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
Xvfb "$display" -screen 0 3840x2160x24 -nolisten tcp >/dev/null 2>&1 &
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.05; done
export DISPLAY="$display" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
QT_QPA_PLATFORM=xcb "$scene" >/dev/null 2>&1 &
sleep 3

hyperfine -N --warmup 3 --runs "$runs" --export-json "$work/times.json" \
  -n korvelant "$prog capture full --output $work/ours.png" \
  -n uncompressed "$prog capture full --output $work/ours.ppm" \
  -n scrot "scrot -o $work/scrot.png" >/dev/null

python3 - "$work/times.json" "$work/ours.png" "$work/scrot.png" <<'PY'
import json, os, statistics, sys
results = {r["command"]: r["times"] for r in json.load(open(sys.argv[1]))["results"]}
ours, scrot = statistics.median(results["korvelant"]), statistics.median(results["scrot"])
floor = statistics.median(results["uncompressed"])
size_ours, size_scrot = os.path.getsize(sys.argv[2]), os.path.getsize(sys.argv[3])
print(f"median wall time: korvelant {ours*1000:.1f} ms, scrot {scrot*1000:.1f} ms, "
      f"ratio {ours/scrot:.3f}")
print(f"floor (same capture written as PPM): {floor*1000:.1f} ms, ratio {floor/scrot:.3f}")
print(f"file size: korvelant {size_ours} B, scrot {size_scrot} B, ratio {size_ours/size_scrot:.3f}")
PY
