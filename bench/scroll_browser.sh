#!/usr/bin/env bash
# The scrolling capture of a long page in a browser's ordinary window (tabs, address bar,
# information bar) under a window manager, end to end from the click to the written file:
# seconds per screen of content, beside the sum of the waits for the window to settle. Peer in
# the same run: the same page captured through the browser's document interface (the document
# engine), paired round by round.
#   bench/scroll_browser.sh [build-dir] [rounds]
set -euo pipefail
build="${1:-build}"
rounds="${2:-3}"
program="$build/bin/korvelant-capture"
command -v chromium >/dev/null || { echo "no chromium: nothing to measure"; exit 0; }

display=:$(( 200 + RANDOM % 300 ))
work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp -noreset &
pids+=($!)
export DISPLAY=$display XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config
mkdir -m 700 "$work/run"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
icewm >/dev/null 2>&1 &
pids+=($!)

# 32 coloured blocks of 300 pixels with a line of text every 20: about 20 screens of the pane.
python3 - "$work/page.html" <<'EOF'
import sys
colours = ["e6194b", "3cb44b", "ffe119", "4363d8", "f58231", "911eb4", "46f0f0", "f032e6"]
out = ['<!DOCTYPE html><html><head><meta charset="utf-8"><title>Long Page</title><style>'
       'html,body{margin:0;padding:0} div{height:300px;padding-left:40px;'
       'font:16px/20px monospace;overflow:hidden}</style></head><body>']
line = 0
for b in range(32):
    out.append('<div style="background:#%s">' % colours[b % len(colours)])
    for j in range(15):
        out.append('Line %d of block %d: %s<br>' % (line, b, chr(97 + j % 10) * (line % 37 + 5)))
        line += 1
    out.append('</div>')
out.append('</body></html>')
open(sys.argv[1], 'w').write(''.join(out))
EOF

browser() { # $1: profile, then extra flags
  local profile=$1; shift
  chromium --no-sandbox --no-first-run --no-default-browser-check --disable-gpu \
    --user-data-dir="$work/$profile" --window-position=100,60 --window-size=800,640 "$@" \
    "file://$work/page.html" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 200); do xdotool search --onlyvisible --name "Long Page" >/dev/null 2>&1 && break; sleep 0.1; done
  sleep 2
}

# One capture: prints "wall_ms total_ms settle_ms steps pane_height".
capture() {
  QT_LOGGING_RULES="kvc.scroll.debug=true" "$program" capture scroll --output "$work/out.png" \
    2> "$work/stats" &
  local pid=$!
  for _ in $(seq 100); do xdotool search --name "擷取捲動視窗" >/dev/null 2>&1 && break; sleep 0.05; done
  sleep 0.3
  local start end
  start=$(date +%s%N)
  xdotool mousemove 500 450 click 1
  wait $pid
  end=$(date +%s%N)
  local height
  height=$(identify -format '%h' "$work/out.png")
  awk -v wall=$(( (end - start) / 1000000 )) -v h="$height" '/scroll-stats/ {
      for (i = 2; i <= NF; ++i) { split($i, kv, "="); v[kv[1]] = kv[2] }
      split(v["pane"], p, "x"); print wall, v["total_ms"], v["settle_ms"], v["steps"], p[2], h; found = 1 }
    END { if (!found) print wall, 0, 0, 0, 0, h }' "$work/stats"
}

browser generic
: > "$work/generic.runs"
for _ in $(seq "$rounds"); do capture >> "$work/generic.runs"; done
kill "${pids[-1]}"; sleep 1
browser document --remote-debugging-port=0
: > "$work/document.runs"
for _ in $(seq "$rounds"); do capture >> "$work/document.runs"; done

python3 - "$work/generic.runs" "$work/document.runs" <<'EOF'
import statistics, sys
g = [list(map(int, l.split())) for l in open(sys.argv[1])]
d = [list(map(int, l.split())) for l in open(sys.argv[2])]
page = 32 * 300
pane = g[0][4]
screens = page / pane
print("page %d px, pane %d px: %.1f screens; picture %d px high" % (page, pane, screens, g[0][5]))
for name, runs in (("generic engine", g), ("document engine", d)):
    walls = [r[0] for r in runs]
    print("%s: wall %s ms, median %.2f s per screen" %
          (name, walls, statistics.median(walls) / 1000 / screens))
print("generic engine: settle waits %s ms of its own %s ms (%.2f s per screen of waiting)" %
      ([r[2] for r in g], [r[1] for r in g], statistics.median(r[2] for r in g) / 1000 / screens))
ratios = [a[0] / b[0] for a, b in zip(g, d)]
print("generic / document, wall per round: %s, median %.2f" %
      (["%.2f" % r for r in ratios], statistics.median(ratios)))
EOF
