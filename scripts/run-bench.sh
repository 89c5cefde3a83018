#!/usr/bin/env bash
# Runs every benchmark program in build/bin (names starting with bench_).
set -euo pipefail
BUILD_DIR="${1:-build}"
cd "$(dirname "$0")/.."
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-dummy}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
for b in "$BUILD_DIR"/bin/bench_*; do
  [ -x "$b" ] || continue
  echo "== $b"
  "$b"
done
