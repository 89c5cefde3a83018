#!/usr/bin/env bash
# `make serve-web`: the account server serves the web build (build-web/www) and the game's commands from one
# address on every interface, so a phone on the same network opens http://THIS-MACHINE:PORT/ and plays.
# Its SQLite database lives in the data folder. PV_SERVER_PORT chooses the port (8080).
set -euo pipefail
BUILD_DIR="${1:-build}"
cd "$(dirname "$0")/.."
DATA_DIR="${PV_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/prismvolley}"
PORT="${PV_SERVER_PORT:-8080}"
mkdir -p "$DATA_DIR"
echo "serving build-web/www and the account server on port $PORT; open on the phone:"
for address in $(hostname -I 2>/dev/null) 127.0.0.1; do
  case "$address" in
    *:*) echo "  http://[$address]:$PORT/" ;;
    *) echo "  http://$address:$PORT/" ;;
  esac
done
exec "$BUILD_DIR/bin/prismvolley-server" --listen "0.0.0.0:$PORT" --db "sqlite:$DATA_DIR/server.db" \
  --static-dir build-web/www
