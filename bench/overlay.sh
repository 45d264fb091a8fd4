#!/usr/bin/env bash
# Window-capture overlay figures on a 3840x2160 desktop with 50 windows (each with 4 child
# controls): building the candidate map, the first full paint, and one pointer-move update
# (crosshair removed and redrawn in the frozen picture, only the touched strips repainted).
# The pointer-move update is quoted as a ratio of the full repaint measured in the same run.
set -euo pipefail
build="${1:-build}"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
QT_QPA_PLATFORM=offscreen "$build/bench/kernel_bench" \
  --benchmark_filter='BuildCandidates|OverlayFirstPaint|PointerMoveUpdate' \
  --benchmark_format=json --benchmark_repetitions=5 --benchmark_report_aggregates_only=true >"$out" 2>/dev/null
python3 - "$out" <<'PY'
import json, sys
rows = {b["run_name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("aggregate_name") == "median"}
def ms(name):
    b = rows[name]
    scale = {"ms": 1.0, "us": 1e-3, "ns": 1e-6}[b["time_unit"]]
    return b["real_time"] * scale
build, paint, move = ms("BM_BuildCandidates"), ms("BM_OverlayFirstPaint"), ms("BM_PointerMoveUpdate")
print(f"candidate map: {build:.2f} ms; first paint: {paint:.2f} ms; pointer move: {move:.3f} ms")
print(f"pointer-move update / full repaint: {move / paint:.3f}")
PY
