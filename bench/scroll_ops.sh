#!/usr/bin/env bash
# The scrolling engine's work per step (simulated window, no settle wait), then a 20-screen
# window on a 1920x1080 Xvfb captured end to end by the program, beside the time its settle
# waits took.
set -euo pipefail
build="${1:-build}"
QT_QPA_PLATFORM=offscreen "$build/bench/scroll_ops"

display=:$(( 200 + RANDOM % 300 ))
work=$(mktemp -d)
trap 'kill $probe $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp &
xvfb=$!
export DISPLAY=$display XDG_RUNTIME_DIR=$work XDG_CONFIG_HOME=$work/config
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
"$build/tests/integration/scroll_window_probe" 0 0 1920 1080 1920 21600 >/dev/null &
probe=$!
for _ in $(seq 100); do xdotool search --name "Scroll Probe" >/dev/null 2>&1 && break; sleep 0.1; done
sleep 1
QT_LOGGING_RULES="kvc.scroll.debug=true" "$build/bin/korvelant-capture" capture scroll --output "$work/page.png" \
  2> "$work/stats" &
capture=$!
for _ in $(seq 100); do xdotool search --name "擷取捲動視窗" >/dev/null 2>&1 && break; sleep 0.1; done
xdotool mousemove 960 540 click 1
wait $capture
grep scroll-stats "$work/stats" | awk '{
  for (i = 2; i <= NF; ++i) { split($i, kv, "="); v[kv[1]] = kv[2] }
  printf "20 screens end to end: %d steps, %d ms; settle waits %d ms; engine work beyond them %d ms (%.1f ms per step); total / settle waits: %.3f\n",
    v["steps"], v["total_ms"], v["settle_ms"], v["total_ms"] - v["settle_ms"],
    (v["total_ms"] - v["settle_ms"]) / v["steps"], v["total_ms"] / v["settle_ms"] }'
file "$work/page.png" | sed "s|.*PNG image data, |picture: |"
