#!/usr/bin/env bash
# Opening a 6000x4000 photograph in the full-screen viewer on a 1920x1080 Xvfb: the time from
# `korvelant-capture view FILE` to the viewer's first painted frame, with no instance running
# (the program starts for it) and with one running (the request goes to it), each round paired
# with a plain full decode of the same file by the toolkit's reader, as a program of its own
# and inside it. Medians of the rounds' ratios.
set -euo pipefail
build="$(realpath "${1:-build}")"
rounds="${ROUNDS:-9}"
display=:$(( 200 + RANDOM % 300 ))
work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display XDG_RUNTIME_DIR=$work XDG_CONFIG_HOME=$work/config HOME=$work
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
# A photograph-like picture: smooth shapes with grain, at the usual camera quality.
convert -size 1500x1000 plasma:fractal -resize '6000x4000!' -attenuate 0.3 +noise Gaussian \
  -quality 90 "$work/photo.jpg"
python3 - "$build" "$work/photo.jpg" "$rounds" <<'PY'
import os, statistics, subprocess, sys, time
build, photo, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
program = os.path.join(build, "bin", "korvelant-capture")
peer = os.path.join(build, "bench", "jpeg_decode_peer")
env = dict(os.environ, QT_LOGGING_RULES="kvc.viewer.debug=true")

def until_first_frame(stream):
    for line in stream:
        if "first frame" in line:
            return True
    return False

def close_viewer():
    subprocess.run(["xdotool", "key", "Escape"], check=False)

def peer_round():
    start = time.monotonic()
    out = subprocess.run([peer, photo], capture_output=True, text=True, check=True).stdout
    whole = (time.monotonic() - start) * 1000
    return whole, float(out.split()[1])

def cold_round():
    start = time.monotonic()
    p = subprocess.Popen([program, "view", photo], stderr=subprocess.PIPE, text=True, env=env)
    assert until_first_frame(p.stderr)
    took = (time.monotonic() - start) * 1000
    close_viewer()
    p.wait(timeout=30)
    return took

cold, cold_vs_process, cold_vs_decode, peers, decodes = [], [], [], [], []
for _ in range(rounds):
    whole, decode = peer_round()
    ours = cold_round()
    cold.append(ours); peers.append(whole); decodes.append(decode)
    cold_vs_process.append(ours / whole); cold_vs_decode.append(ours / decode)

# A running instance: the request goes to it and the viewer opens there.
instance = subprocess.Popen([program, "-Silent"], stderr=subprocess.PIPE, text=True, env=env)
time.sleep(3)
warm, warm_vs_process, warm_vs_decode = [], [], []
for _ in range(rounds):
    whole, decode = peer_round()
    start = time.monotonic()
    client = subprocess.Popen([program, "view", photo], env=env)
    assert until_first_frame(instance.stderr)
    ours = (time.monotonic() - start) * 1000
    close_viewer()
    client.wait(timeout=30)
    warm.append(ours)
    warm_vs_process.append(ours / whole); warm_vs_decode.append(ours / decode)
subprocess.run([program, "--quit"], check=False)
instance.wait(timeout=30)

med = statistics.median
print(f"peer: the toolkit's full decode {med(decodes):.0f} ms inside its program, "
      f"{med(peers):.0f} ms as a program")
print(f"view, no instance running: first frame {med(cold):.0f} ms; "
      f"ratio to the peer program {med(cold_vs_process):.2f}, to its decode alone {med(cold_vs_decode):.2f}")
print(f"view, instance running:    first frame {med(warm):.0f} ms; "
      f"ratio to the peer program {med(warm_vs_process):.2f}, to its decode alone {med(warm_vs_decode):.2f}")
PY
