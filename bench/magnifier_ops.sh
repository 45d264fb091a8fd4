#!/usr/bin/env bash
# The magnifier's lens update per pointer move at the largest lens size on 3840x2160, against
# a repaint of the whole overlay in the same run.
set -euo pipefail
build="${1:-build}"
QT_QPA_PLATFORM=offscreen "$build/bench/magnifier_ops"
