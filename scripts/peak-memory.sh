#!/usr/bin/env bash
# Prints the peak resident memory (MB) of a 10-minute autoplay Challenge game, run headless, without drawing
# and with drawing: scripts/peak-memory.sh [build-dir] [seconds]. The figure is the kernel's high-water mark
# of the process's resident set (VmHWM).
set -euo pipefail
BUILD_DIR="${1:-build}"
SECONDS_OF_PLAY="${2:-600}"
cd "$(dirname "$0")/.."
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-dummy}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
for mode in --no-draw ""; do
  peak="$(/usr/bin/env bash -c '"$@" > /dev/null 2>&1 & pid=$!; hwm=0
    while kill -0 $pid 2> /dev/null; do
      v=$(awk "/VmHWM/ {print \$2}" /proc/$pid/status 2> /dev/null || true); [ -n "$v" ] && hwm=$v; sleep 0.2
    done; wait $pid; echo $hwm' _ "$BUILD_DIR/bin/prismvolley" --headless --autoplay --scene GamePlayScene --param mode=Challenge \
      --seed 7 --seconds "$SECONDS_OF_PLAY" $mode --data-dir "$data")"
  echo "peak resident memory, ${SECONDS_OF_PLAY} s autoplay${mode:+ $mode}: $((peak / 1024)) MB"
done
