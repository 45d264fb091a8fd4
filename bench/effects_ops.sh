#!/usr/bin/env bash
# Edge effects against ImageMagick in the same run.
set -euo pipefail
build="${1:-build}"
QT_QPA_PLATFORM=offscreen "$build/bench/effects_ops"
