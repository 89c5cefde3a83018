#!/usr/bin/env bash
# Runs every benchmark program in build/bin (names starting with bench_), or only those named after the build
# folder (scripts/run-bench.sh build bench_game; further arguments go to the programs). Without a display, a virtual one
# (Xvfb) is started for the programs that also measure SDL's OpenGL renderer (on Mesa's software rasteriser)
# and stopped at the end. Each program's results also go to BUILD_DIR/bench-results/<program>.json (brief runs,
# PV_BENCH_SMOKE=1: bench-results/smoke/); a run of
# every program ends with the table of the figures the README quotes (scripts/bench-table.py), and with
# PV_BENCH_README=1 that table is written into the README too.
set -euo pipefail
BUILD_DIR="${1:-build}"
shift || true
programs=()
while [ $# -gt 0 ] && [[ "$1" == bench_* ]]; do
  programs+=("$BUILD_DIR/bin/$1")
  shift
done
every=0
if [ ${#programs[@]} -eq 0 ]; then
  programs=("$BUILD_DIR"/bin/bench_*)
  every=1
fi
cd "$(dirname "$0")/.."
# A run of every program starts the results afresh; a run of named programs (the brief runs of `make test`
# start one per program, several at once) replaces only their own files. Brief runs keep theirs apart, so
# their figures never stand beside a real run's.
results="$BUILD_DIR/bench-results"
if [ "${PV_BENCH_SMOKE:-0}" != "0" ] && [ -n "${PV_BENCH_SMOKE:-}" ]; then
  results="$results/smoke"
fi
if [ "$every" = 1 ]; then
  rm -rf "$results"
fi
mkdir -p "$results"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-dummy}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

xvfb_pid=""
stop_xvfb() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap stop_xvfb EXIT
if [ -z "${DISPLAY:-}" ] && command -v Xvfb > /dev/null; then
  display_file="$(mktemp)"
  Xvfb -displayfd 3 -screen 0 1024x1024x24 -nolisten tcp 3> "$display_file" 2> /dev/null &
  xvfb_pid=$!
  for _ in $(seq 50); do
    [ -s "$display_file" ] && break
    sleep 0.1
  done
  if [ -s "$display_file" ]; then
    export DISPLAY=":$(head -n1 "$display_file")"
  fi
  rm -f "$display_file"
fi

for b in "${programs[@]}"; do
  [ -x "$b" ] || continue
  echo "== $b"
  "$b" --benchmark_out="$results/$(basename "$b").json" --benchmark_out_format=json "$@"
done

if [ "$every" = 1 ]; then
  readme=()
  [ "${PV_BENCH_README:-0}" = 1 ] && readme=(--readme README.md)
  python3 scripts/bench-table.py --build "$BUILD_DIR" --results "$results" "${readme[@]}"
fi
