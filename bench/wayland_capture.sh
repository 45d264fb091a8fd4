#!/usr/bin/env bash
# The Wayland backend's full-output capture to PNG (command line, no instance running) on a
# headless sway at 3840x2160 showing the realistic desktop scene, beside grim on the same
# output, paired round by round. sway refuses to run as root: as root the script runs it as the
# user the tests create (kvc-wayland).
set -euo pipefail
build="${1:-build}"
prog="$(cd "$build" && pwd)/bin/korvelant-capture"
scene="$(cd "$build" && pwd)/bench/desktop_scene"
runs="${RUNS:-15}"
command -v sway >/dev/null && command -v grim >/dev/null || { echo "no sway or grim: nothing to measure"; exit 0; }
work="$(mktemp -d)"
chmod 755 "$work"
mkdir -p "$work/run" "$work/own"
chmod 700 "$work/run" "$work/own"
printf 'output HEADLESS-1 resolution 3840x2160 position 0,0\ndefault_border none\n' > "$work/config"
as=()
if [ "$(id -u)" = 0 ]; then
  id kvc-wayland >/dev/null 2>&1 || useradd --system --no-create-home kvc-wayland
  chown kvc-wayland "$work/run" "$work/config"
  as=(runuser -u kvc-wayland --)
fi
"${as[@]}" env -i HOME="$work" PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$work/run" WLR_BACKENDS=headless \
  WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 sway -c "$work/config" >/dev/null 2>&1 &
sway_pid=$!
trap 'kill $(jobs -p) 2>/dev/null || true; kill $sway_pid 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -S "$work/run/wayland-1" ] && break; sleep 0.1; done
export WAYLAND_DISPLAY="$work/run/wayland-1" XDG_RUNTIME_DIR="$work/own" KVC_BACKEND=wayland
unset DISPLAY
QT_QPA_PLATFORM=wayland "$scene" >/dev/null 2>&1 &
sleep 3

python3 - "$prog" "$work/own" "$runs" <<'PY'
import os, statistics, subprocess, sys, time
prog, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
commands = {"korvelant": [prog, "capture", "full", "--output", f"{work}/ours.png"],
            "grim": ["grim", f"{work}/grim.png"]}
def timed(argv):
    start = time.monotonic()
    subprocess.run(argv, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.monotonic() - start
for argv in commands.values():
    timed(argv)
times = {name: [] for name in commands}
for _ in range(runs):
    for name, argv in commands.items():
        times[name].append(timed(argv))
med = statistics.median
ratio = med(o / g for o, g in zip(times["korvelant"], times["grim"]))
print(f"median wall time: korvelant {med(times['korvelant'])*1000:.1f} ms, grim {med(times['grim'])*1000:.1f} ms, "
      f"ratio {ratio:.3f} (median of the rounds' ratios)")
ours, grim = os.path.getsize(f"{work}/ours.png"), os.path.getsize(f"{work}/grim.png")
print(f"file size: korvelant {ours} B, grim {grim} B, ratio {ours/grim:.3f}")
PY
