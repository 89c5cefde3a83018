#!/usr/bin/env bash
# Runs every registered test of a build folder, after starting the local services they need; then builds the
# fuzzing harnesses over their corpora (scripts/fuzz.sh), the web build with its tests under node and in a
# browser (scripts/web-tests.sh), then builds the same tests with
# AddressSanitizer and UndefinedBehaviorSanitizer (BUILD_DIR/asan) and runs them again. PV_SKIP_FUZZ=1,
# PV_SKIP_WEB=1 and PV_SKIP_SANITIZE=1 leave those passes out.
set -euo pipefail
BUILD_DIR="${1:-build}"
cd "$(dirname "$0")/.."

# Services (a private PostgreSQL server) print the environment the tests need. A server that does not come up
# fails the run: the storage tests would otherwise skip their PostgreSQL half unseen (PV_SKIP_PG=1 allows it).
services="$(bash scripts/test-services.sh)"
eval "$services"
if [ -z "${PV_TEST_PG_URL:-}" ] && [ "${PV_SKIP_PG:-0}" != "1" ]; then
  echo "run-tests: no PostgreSQL server for the tests (scripts/test-services.sh); PV_SKIP_PG=1 runs without" >&2
  exit 1
fi

export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-dummy}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
JOBS="${JOBS:-$(nproc)}"

echo "== tests ($BUILD_DIR)"
JOBS="$JOBS" bash scripts/run-ctest.sh "$BUILD_DIR" native

# The fuzzing harnesses under ASan + UBSan: every checked-in corpus replayed, then a few seconds of new
# inputs each (PV_SKIP_FUZZ=1 leaves them out; `make fuzz` runs them for longer).
if [ "${PV_SKIP_FUZZ:-0}" != "1" ]; then
  echo "== fuzzing harnesses (fuzz/corpus, then 3 s of new inputs each)"
  JOBS="$JOBS" FUZZ_DIR="$BUILD_DIR/fuzz" bash scripts/fuzz.sh check 3
fi

# The web build, its tests under node and the browser test (PV_SKIP_WEB=1 leaves them out).
if [ "${PV_SKIP_WEB:-0}" != "1" ]; then
  JOBS="$JOBS" bash scripts/web-tests.sh "$BUILD_DIR"
fi

if [ "${PV_SKIP_SANITIZE:-0}" = "1" ]; then
  exit 0
fi
ASAN_DIR="$BUILD_DIR/asan"
echo "== tests under ASan + UBSan ($ASAN_DIR)"
launcher=()
if command -v ccache > /dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$ASAN_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPV_SANITIZE=ON -DPV_BUILD_BENCH=OFF "${launcher[@]}" > /dev/null
cmake --build "$ASAN_DIR" -j "$JOBS"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan-suppressions.txt}"
JOBS="$JOBS" bash scripts/run-ctest.sh "$ASAN_DIR" asan
