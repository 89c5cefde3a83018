#!/usr/bin/env bash
# `make run`: starts a local account server on an embedded SQLite database in the data folder, then the game
# in a window, lobby first. The server listens on 127.0.0.1:8080 (PV_SERVER_PORT); when that port is taken it
# takes a free one, and the game is pointed at whichever it got (commands and all three time sources). The
# server stops when the game exits. Extra arguments go to the game (e.g. --no-network, --scene NAME).
set -euo pipefail
BUILD_DIR="${1:-build}"
shift || true
cd "$(dirname "$0")/.."

DATA_DIR="${PV_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/prismvolley}"
PORT="${PV_SERVER_PORT:-8080}"
SERVER="$BUILD_DIR/bin/prismvolley-server"
GAME="$BUILD_DIR/bin/prismvolley"
LOG="$DATA_DIR/server.log"
mkdir -p "$DATA_DIR"
touch "$LOG"

SERVER_PID=""
stop_server() {
  if [ -n "$SERVER_PID" ]; then
    kill "$SERVER_PID" 2>/dev/null || true
    wait "$SERVER_PID" 2>/dev/null || true
  fi
}
trap stop_server EXIT

# Starts the server on a port (0: any free one) and waits until it says where it listens; sets BOUND to
# that port. Fails when the server exits first (the port is taken) or does not come up within 10 seconds.
BOUND=""
start_server() {
  local wanted="$1" from listening
  from=$(($(wc -c <"$LOG") + 1))
  "$SERVER" --listen "127.0.0.1:$wanted" --db "sqlite:$DATA_DIR/server.db" >>"$LOG" 2>&1 &
  SERVER_PID=$!
  for _ in $(seq 200); do
    listening=$(tail -c +"$from" "$LOG" | grep -o 'listening on 127\.0\.0\.1:[0-9]*' | head -n 1 || true)
    if [ -n "$listening" ]; then
      BOUND="${listening##*:}"
      return 0
    fi
    if ! kill -0 "$SERVER_PID" 2>/dev/null; then
      wait "$SERVER_PID" 2>/dev/null || true
      SERVER_PID=""
      return 1
    fi
    sleep 0.05
  done
  stop_server
  SERVER_PID=""
  return 1
}

if [ -x "$SERVER" ]; then
  if start_server "$PORT"; then
    PORT="$BOUND"
  elif start_server 0; then
    echo "port $PORT is taken; the account server took port $BOUND"
    PORT="$BOUND"
  else
    echo "the account server did not start (see $LOG); the game runs offline" >&2
  fi
fi
if [ -n "$SERVER_PID" ]; then
  echo "account server on http://127.0.0.1:$PORT (log: $LOG)"
fi

export PV_ACCOUNT_SERVER="http://127.0.0.1:$PORT"
export PV_TIME_URL11="http://127.0.0.1:$PORT/prism_volley/servertime.php"
export PV_TIME_URL12="$PV_TIME_URL11"
export PV_TIME_URL13="$PV_TIME_URL11"
"$GAME" --data-dir "$DATA_DIR" "$@"
