#!/usr/bin/env bash
# Starts the local services the tests need and prints, on stdout and nothing else, the shell `export` lines
# that point the tests at them (scripts/run-tests.sh evals this output). Logs go to stderr.
#
# PostgreSQL: a private cluster for tests (data folder PV_PG_DIR, default /tmp/prismvolley-pg, listening on
# 127.0.0.1 only, trust authentication), owned by the "postgres" user (or a dedicated "pvtest" user) when run
# as root. Idempotent: a cluster already running is reused. `test-services.sh stop` stops it.
# When PostgreSQL is not installed nothing is printed and the PostgreSQL tests skip themselves.
set -euo pipefail

log() { echo "test-services: $*" >&2; }

PG_DIR="${PV_PG_DIR:-/tmp/prismvolley-pg}"
PG_DB="pvtest"

pg_bindir() {
  local dir
  dir="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)"
  if [ -n "$dir" ] && [ -x "$dir/initdb" ] && [ -x "$dir/pg_ctl" ]; then
    echo "$dir"
  fi
}

# Runs a command as the cluster's owner (root may not run PostgreSQL).
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u "$PG_USER" -- "$@"
  else
    "$@"
  fi
}

choose_owner() {
  if [ "$(id -u)" -ne 0 ]; then
    PG_USER="$(id -un)"
  elif id -u postgres >/dev/null 2>&1; then
    PG_USER=postgres
  else
    id -u pvtest >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin pvtest
    PG_USER=pvtest
  fi
}

port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

free_port() {
  local port="${PV_PG_PORT:-55432}"
  while port_in_use "$port"; do
    port=$((port + 1))
  done
  echo "$port"
}

running_port() {
  # Line 4 of postmaster.pid is the port of a running server.
  if as_owner "$BIN/pg_ctl" -D "$PG_DIR" status >/dev/null 2>&1; then
    sed -n 4p "$PG_DIR/postmaster.pid"
  fi
}

start_postgres() {
  BIN="$(pg_bindir)"
  if [ -z "$BIN" ]; then
    log "PostgreSQL is not installed; PostgreSQL tests will be skipped"
    return 0
  fi
  choose_owner
  if [ ! -s "$PG_DIR/PG_VERSION" ]; then
    rm -rf "$PG_DIR"
    mkdir -p "$PG_DIR"
    chmod 700 "$PG_DIR"
    [ "$(id -u)" -eq 0 ] && chown "$PG_USER" "$PG_DIR"
    log "creating a test cluster in $PG_DIR (owner $PG_USER)"
    as_owner "$BIN/initdb" -D "$PG_DIR" -U postgres -A trust -E UTF8 --no-locale >"$PG_DIR.initdb.log" 2>&1 ||
      { log "initdb failed, see $PG_DIR.initdb.log"; return 1; }
  fi
  local port
  port="$(running_port)"
  if [ -z "$port" ]; then
    port="$(free_port)"
    log "starting PostgreSQL on 127.0.0.1:$port"
    as_owner "$BIN/pg_ctl" -D "$PG_DIR" -l "$PG_DIR/server.log" -w -t 60 \
      -o "-c listen_addresses=127.0.0.1 -p $port -k $PG_DIR -c fsync=off -c max_connections=200" start >&2 ||
      { log "PostgreSQL did not start, see $PG_DIR/server.log"; return 1; }
  else
    log "PostgreSQL already running on 127.0.0.1:$port"
  fi
  if ! "$BIN/psql" -h 127.0.0.1 -p "$port" -U postgres -Atqc "SELECT 1 FROM pg_database WHERE datname = '$PG_DB'" \
    postgres | grep -q 1; then
    "$BIN/createdb" -h 127.0.0.1 -p "$port" -U postgres "$PG_DB"
  fi
  echo "export PV_TEST_PG_URL=postgresql://postgres@127.0.0.1:$port/$PG_DB"
}

stop_postgres() {
  BIN="$(pg_bindir)"
  [ -n "$BIN" ] && [ -d "$PG_DIR" ] || return 0
  choose_owner
  as_owner "$BIN/pg_ctl" -D "$PG_DIR" -m fast stop >&2 || true
}

case "${1:-start}" in
  start) start_postgres ;;
  stop) stop_postgres ;;
  *) log "usage: $0 [start|stop]"; exit 2 ;;
esac
