#!/usr/bin/env bash
# Whole-program capture figure: a full-screen capture written to a PNG file through the command
# line (no instance running), side by side with scrot on the same 3840x2160 Xvfb screen showing
# a realistic desktop. Prints the ratio of wall times (median and 90th percentile, paired round by
# round), the share of slow runs, the ratio of file sizes (ours / scrot), and the same capture
# written uncompressed (PPM): start-up, the grab and writing 25 MB, no encoding.
set -euo pipefail
build="${1:-build}"
prog="$(cd "$build" && pwd)/bin/korvelant-capture"
scene="$(cd "$build" && pwd)/bench/desktop_scene"
runs="${RUNS:-15}"
# PAUSE=SECONDS waits before each command, as captures taken by a person are apart: on a virtual
# machine whose free memory goes back to the host meanwhile, every capture then starts cold.
pause="${PAUSE:-0}"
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

# Rounds that run the three commands back to back, in turn, so that a machine that slows down
# for a while slows all of them alike; the ratios are taken round by round.
python3 - "$prog" "$work" "$runs" "$pause" <<'PY'
import os, statistics, subprocess, sys, time
prog, work, runs, pause = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4])
commands = {
    "korvelant": [prog, "capture", "full", "--output", f"{work}/ours.png"],
    "uncompressed": [prog, "capture", "full", "--output", f"{work}/ours.ppm"],
    "scrot": ["scrot", "-o", f"{work}/scrot.png"],
}

def timed(argv):
    start = time.monotonic()
    subprocess.run(argv, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.monotonic() - start

for argv in commands.values():  # warm-up
    for _ in range(3):
        timed(argv)
times = {name: [] for name in commands}
for _ in range(runs):
    for name, argv in commands.items():
        time.sleep(pause)
        times[name].append(timed(argv))
med = statistics.median

def p90(values):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(0.9 * (len(ordered) - 1))))]

ours, peer = times["korvelant"], times["scrot"]
ratio = med(o / s for o, s in zip(ours, peer))
floor = med(o / s for o, s in zip(times["uncompressed"], peer))
# A slow run: more than one and a half times our own median.
slow = [o for o in ours if o > 1.5 * med(ours)]
size_ours = os.path.getsize(f"{work}/ours.png")
size_scrot = os.path.getsize(f"{work}/scrot.png")
print(f"median wall time: korvelant {med(ours)*1000:.1f} ms, "
      f"scrot {med(peer)*1000:.1f} ms, ratio {ratio:.3f} (median of the rounds' ratios); "
      f"medians' ratio {med(ours)/med(peer):.3f}")
print(f"90th percentile: korvelant {p90(ours)*1000:.1f} ms, scrot {p90(peer)*1000:.1f} ms, "
      f"ratio {p90(ours)/p90(peer):.3f}")
print(f"slow runs (over 1.5 x our median): {len(slow)} of {len(ours)}"
      + (f" ({', '.join(f'{t*1000:.0f}' for t in slow)} ms)" if slow else ""))
print(f"same capture written uncompressed (PPM): {med(times['uncompressed'])*1000:.1f} ms, "
      f"ratio {floor:.3f}")
print(f"file size: korvelant {size_ours} B, scrot {size_scrot} B, ratio {size_ours/size_scrot:.3f}")
PY
