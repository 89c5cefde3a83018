#!/usr/bin/env bash
# The web part of `make test`: builds the web libraries (cached) and the web build, runs the engine's tests
# as wasm under node, then the browser tests in headless Chromium emulating a phone: the game page served
# by the account server, its report compared with the native runner's (web/test/browser-test.mjs); the
# public rankings page with players named in several scripts (web/test/rankings-test.mjs); the installed
# game offline and its update (web/test/offline-test.mjs, on a copy of the web build it can change).
#   scripts/web-tests.sh [BUILD_DIR]     BUILD_DIR holds the native prismvolley and prismvolley-server
# Writes the captures and reports of the browser test into build-web/browser-test/, and the captures of
# the rankings page and the offline game into BUILD_DIR/captures/ for a person to look at.
set -euo pipefail
BUILD_DIR="${1:-build}"
cd "$(dirname "$0")/.."
JOBS="${JOBS:-$(nproc)}"

echo "== web build (build-web)"
JOBS="$JOBS" bash scripts/build-web-deps.sh
# The shared libraries stay as they are while this build reads them (another clone's run that must rebuild
# one waits).
exec 7>> "$(bash scripts/build-web-deps.sh --lock)"
flock -s 7
cmake --preset web -DPV_WEB_DEPS_PREFIX="$(bash scripts/build-web-deps.sh --prefix)" > /dev/null
cmake --build --preset web -j "$JOBS"
exec 7>&-

echo "== engine tests as wasm under node (build-web)"
JOBS="$JOBS" bash scripts/run-ctest.sh build-web web

echo "== browser test"
bash scripts/install-web-test-deps.sh
OUT="build-web/browser-test"
rm -rf "$OUT" && mkdir -p "$OUT"
free_port() {
  node -e 'const s = require("net").createServer(); s.listen(0, "127.0.0.1", () => { console.log(s.address().port); s.close(); });'
}
PIDS=()
trap 'for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done' EXIT
# serve NAME FOLDER: an account server on a free port serving FOLDER; sets PORT.
serve() {
  PORT="$(free_port)"
  "$BUILD_DIR/bin/prismvolley-server" --listen "127.0.0.1:$PORT" --db "sqlite:$OUT/$1.db" --static-dir "$2" \
    > "$OUT/$1.log" 2>&1 &
  PIDS+=($!)
  for _ in $(seq 1 100); do
    curl -s -o /dev/null "http://127.0.0.1:$PORT/" && return 0 # any answer: it listens
    sleep 0.1
  done
}
serve game build-web/www
GAME_PORT="$PORT"
serve checks build-web/test-www
CHECKS_PORT="$PORT"
# Every browser test runs; the script fails at the end when any of them did.
status=0
node web/test/browser-test.mjs --url "http://127.0.0.1:$GAME_PORT/" --checks-url "http://127.0.0.1:$CHECKS_PORT/" \
  --server-log "$OUT/game.log" --game "$BUILD_DIR/bin/prismvolley" --out "$OUT" || status=1

echo "== rankings page and the installed game offline"
cp -r build-web/www "$OUT/www"
serve installed "$OUT/www"
node web/test/rankings-test.mjs --url "http://127.0.0.1:$PORT/" --captures "$BUILD_DIR/captures" || status=1
node web/test/offline-test.mjs --url "http://127.0.0.1:$PORT/" --www "$OUT/www" --server-log "$OUT/installed.log" \
  --captures "$BUILD_DIR/captures" || status=1
exit "$status"
