#!/usr/bin/env bash
# Editor image operations against ImageMagick and a plain memory copy, in the same run.
set -euo pipefail
build="${1:-build}"
QT_QPA_PLATFORM=offscreen "$build/bench/image_ops"
