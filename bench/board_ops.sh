#!/usr/bin/env bash
# The drawing board: the repaint of one move among 500 objects, and drawing 100 objects into
# a 3840x2160 picture against ImageMagick's -draw, in the same run.
set -euo pipefail
build="${1:-build}"
QT_QPA_PLATFORM=offscreen "$build/bench/board_ops"
