#!/usr/bin/env bash
# The web part of `make test`: builds the web libraries (cached) and the web build, runs the engine's tests
# as wasm under node, then the browser test: headless Chromium emulating a phone plays the game page served
# by the account server, and its report is compared with the native runner's (web/test/browser-test.mjs).
#   scripts/web-tests.sh [BUILD_DIR]     BUILD_DIR holds the native prismvolley and prismvolley-server
# Writes the captures and reports of the browser test into build-web/browser-test/.
set -euo pipefail
BUILD_DIR="${1:-build}"
cd "$(dirname "$0")/.."
JOBS="${JOBS:-$(nproc)}"

echo "== web build (build-web)"
JOBS="$JOBS" bash scripts/build-web-deps.sh > /dev/null
cmake --preset web -DPV_WEB_DEPS_PREFIX="$(bash scripts/build-web-deps.sh --prefix)" > /dev/null
cmake --build --preset web -j "$JOBS"

echo "== engine tests as wasm under node (build-web)"
(cd build-web && ctest --output-on-failure -j "$JOBS")

echo "== browser test"
bash scripts/install-web-test-deps.sh
OUT="build-web/browser-test"
rm -rf "$OUT" && mkdir -p "$OUT"
PORT="$(node -e 'const s = require("net").createServer(); s.listen(0, "127.0.0.1", () => { console.log(s.address().port); s.close(); });')"
"$BUILD_DIR/bin/prismvolley-server" --listen "127.0.0.1:$PORT" --db "sqlite:$OUT/server.db" \
  --static-dir build-web/www > "$OUT/server.log" 2>&1 &
SERVER_PID=$!
trap 'kill "$SERVER_PID" 2>/dev/null || true; wait "$SERVER_PID" 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
  curl -sf -o /dev/null "http://127.0.0.1:$PORT/index.html" && break
  sleep 0.1
done
node web/test/browser-test.mjs --url "http://127.0.0.1:$PORT/" --game "$BUILD_DIR/bin/prismvolley" --out "$OUT"
