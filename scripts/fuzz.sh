#!/usr/bin/env bash
# The fuzzing harnesses (fuzz/): built with Debian's clang under ASan + UBSan into their own folder, apart
# from the normal build.
#   scripts/fuzz.sh check [SECONDS]   replays every checked-in corpus, then SECONDS (3) of new inputs each;
#                                     what `make test` runs
#   scripts/fuzz.sh run [SECONDS]     SECONDS (60) of fuzzing each; `make fuzz`. New inputs go to
#                                     build/fuzz/corpus/<harness>; merge the useful ones into fuzz/corpus with
#                                     build/fuzz/bin/fuzz_<harness> -merge=1 fuzz/corpus/<harness> build/fuzz/corpus/<harness>
# A crash leaves its input in build/fuzz/artifacts/ and fails the run. FUZZ_DIR names another build folder,
# JOBS the build's jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
MODE="${1:-check}"
SECONDS_EACH="${2:-}"
FUZZ_DIR="${FUZZ_DIR:-build/fuzz}"
JOBS="${JOBS:-3}"
case "$MODE" in
  check) SECONDS_EACH="${SECONDS_EACH:-3}" ;;
  run) SECONDS_EACH="${SECONDS_EACH:-60}" ;;
  *) echo "usage: $0 check|run [SECONDS]" >&2; exit 2 ;;
esac

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S fuzz -B "$FUZZ_DIR" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_C_COMPILER=clang-14 \
  -DCMAKE_BUILD_TYPE=None "${launcher[@]}" > /dev/null
cmake --build "$FUZZ_DIR" -j "$JOBS"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
mkdir -p "$FUZZ_DIR/artifacts"
failed=()
for corpus in fuzz/corpus/*/; do
  name="$(basename "$corpus")"
  harness="$FUZZ_DIR/bin/fuzz_$name"
  # A check starts from the checked-in corpus alone each time, so its time stays the same; a run keeps
  # what it found for the next.
  fresh="$FUZZ_DIR/corpus/$name"
  [ "$MODE" = check ] && fresh="$FUZZ_DIR/check-corpus/$name" && rm -rf "$fresh"
  mkdir -p "$fresh"
  log="$FUZZ_DIR/$name.log"
  # New inputs go to the first folder, never into the checked-in corpus. A fixed seed keeps a check run
  # the same from one run to the next.
  seed=()
  [ "$MODE" = check ] && seed=(-seed=1)
  if "$harness" "$fresh" "$corpus" -max_total_time="$SECONDS_EACH" -timeout=20 -rss_limit_mb=2048 \
       -max_len=65536 "${seed[@]}" -artifact_prefix="$FUZZ_DIR/artifacts/$name-" -print_final_stats=1 \
       > "$log" 2>&1; then
    echo "fuzz $name: $(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -Eo '[0-9]+$') inputs, no fault"
  else
    echo "fuzz $name: FAILED (see $log; the input is in $FUZZ_DIR/artifacts/)" >&2
    tail -n 40 "$log" >&2
    failed+=("$name")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: faults in ${failed[*]}" >&2
  exit 1
fi
