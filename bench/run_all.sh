#!/usr/bin/env bash
# Runs every benchmark in this folder. Each script prints its figures as ratios against the
# peer it measures in the same run.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-build}"
found=0
for script in "$here"/*.sh; do
  [ "$(basename "$script")" = run_all.sh ] && continue
  found=1
  echo "== $(basename "$script")"
  bash "$script" "$build"
done
[ "$found" = 1 ] || echo "no benchmarks yet"
