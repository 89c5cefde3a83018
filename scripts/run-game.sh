#!/usr/bin/env bash
# `make run`: starts a local account server on an embedded SQLite database in the data folder, then the game
# in a window (until the game's screens exist, the engine showcase). The server stops when the game exits.
set -euo pipefail
BUILD_DIR="${1:-build}"
shift || true
cd "$(dirname "$0")/.."

DATA_DIR="${PV_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/prismvolley}"
PORT="${PV_SERVER_PORT:-8080}"
mkdir -p "$DATA_DIR"

SERVER="$BUILD_DIR/bin/prismvolley-server"
SERVER_PID=""
if [ -x "$SERVER" ]; then
  "$SERVER" --listen "127.0.0.1:$PORT" --db "sqlite:$DATA_DIR/server.db" >>"$DATA_DIR/server.log" 2>&1 &
  SERVER_PID=$!
  trap 'kill "$SERVER_PID" 2>/dev/null || true; wait "$SERVER_PID" 2>/dev/null || true' EXIT
  echo "account server on http://127.0.0.1:$PORT (log: $DATA_DIR/server.log)"
fi
export PV_ACCOUNT_SERVER="http://127.0.0.1:$PORT"

GAME="$BUILD_DIR/bin/prismvolley"
if [ -x "$GAME" ] && "$GAME" --has-game >/dev/null 2>&1; then
  "$GAME" --data-dir "$DATA_DIR" "$@"
else
  "$BUILD_DIR/bin/engine-showcase" --data-dir "$DATA_DIR" "$@"
fi
