#!/usr/bin/env bash
# Runs every test of a build folder with CTest and holds the test programs to tests/test-programs.txt:
# CTest must register exactly the programs listed for this kind of build, and every one of them must have
# run. A program that drops out of the build (a file renamed, a CMakeLists.txt changed) fails the run
# instead of leaving a green "100% tests passed" over fewer programs.
#   scripts/run-ctest.sh BUILD_DIR native|asan|web
# JOBS sets CTest's parallel jobs (default: the number of cores).
set -euo pipefail
if [ $# -ne 2 ] || { [ "$2" != native ] && [ "$2" != asan ] && [ "$2" != web ]; }; then
  echo "usage: $0 BUILD_DIR native|asan|web" >&2
  exit 2
fi
BUILD_DIR="$(cd "$1" && pwd)"
KIND="$2"
LIST="$(cd "$(dirname "$0")/.." && pwd)/tests/test-programs.txt"
JOBS="${JOBS:-$(nproc)}"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# The names listed for this kind of build, sorted.
awk -v kind="$KIND" '
  /^[[:space:]]*(#|$)/ { next }
  {
    native = 1; web = 0; asan = 1
    for (i = 2; i <= NF; i++) {
      if ($i == "web") web = 1
      else if ($i == "web-only") { web = 1; native = 0; asan = 0 }
      else if ($i == "no-asan") asan = 0
    }
    if ((kind == "native" && native) || (kind == "asan" && asan) || (kind == "web" && web)) print $1
  }' "$LIST" | sort > "$WORK/listed"

# The names CTest registers, sorted.
ctest --test-dir "$BUILD_DIR" --show-only=json-v1 |
  python3 -c 'import json, sys; print("\n".join(t["name"] for t in json.load(sys.stdin)["tests"]))' |
  sort > "$WORK/registered"

problems=0
while read -r name; do
  echo "run-ctest: $name is listed in tests/test-programs.txt, but $BUILD_DIR registers no such test" \
    "(a source renamed or removed, or a CMakeLists.txt that lost it)" >&2
  problems=1
done < <(comm -23 "$WORK/listed" "$WORK/registered")
while read -r name; do
  echo "run-ctest: $BUILD_DIR registers $name, which tests/test-programs.txt does not list ($KIND build):" \
    "add it there" >&2
  problems=1
done < <(comm -13 "$WORK/listed" "$WORK/registered")
if [ "$problems" -ne 0 ]; then
  exit 1
fi

status=0
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" --output-junit "$WORK/results.xml" || status=$?

# Every listed program ran (passed or failed; a failure has already failed the run).
python3 - "$WORK/results.xml" > "$WORK/ran" << 'PY'
import sys
import xml.etree.ElementTree as tree
for case in tree.parse(sys.argv[1]).getroot().iter("testcase"):
    if case.get("status") not in ("notrun", "disabled"):
        print(case.get("name"))
PY
sort -o "$WORK/ran" "$WORK/ran"
while read -r name; do
  echo "run-ctest: $name did not run" >&2
  status=1
done < <(comm -23 "$WORK/listed" "$WORK/ran")
exit "$status"
