#!/usr/bin/env bash
# `make bench-server`: the account server under "inputrank" load against a board of 1,000,000 players, and
# the same workload's floor on Redis sorted sets (ZADD GT + ZREVRANK + ZREVRANGE 0 49 per submission), both
# on loopback in this run. The server's load runs twice, alone and while PV_BENCH_IDLE further connections
# stay open and idle. Prints one JSON line: rps, p50_ms, p99_ms (of the run beside the idle connections),
# redis_rps, ratio (rps / redis_rps), idle_connections (idle connections still served at the end) and
# p99_ms_without_idle. Logs go to stderr. Settings: PV_BENCH_PLAYERS (1000000), PV_BENCH_CONNECTIONS (32),
# PV_BENCH_SECONDS (10), PV_BENCH_IDLE (10000).
set -euo pipefail
BUILD_DIR="${1:-build}"
cd "$(dirname "$0")/.."
BIN="$BUILD_DIR/bin"
PLAYERS="${PV_BENCH_PLAYERS:-1000000}"
CONNECTIONS="${PV_BENCH_CONNECTIONS:-32}"
DURATION="${PV_BENCH_SECONDS:-10}"
IDLE="${PV_BENCH_IDLE:-10000}"

log() { echo "bench-server: $*" >&2; }

for tool in "$BIN/prismvolley-server" "$BIN/prismvolley-loadgen"; do
  [ -x "$tool" ] || { log "missing $tool (build first)"; exit 1; }
done
REDIS="$(command -v redis-server || true)"
[ -n "$REDIS" ] || { log "redis-server is not installed (apt-get install redis-server)"; exit 1; }

WORK="$(mktemp -d /tmp/pv-bench-server.XXXXXX)"
SERVER_PID=""
REDIS_PID=""
cleanup() {
  [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null && wait "$SERVER_PID" 2>/dev/null || true
  [ -n "$REDIS_PID" ] && kill "$REDIS_PID" 2>/dev/null && wait "$REDIS_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
free_port() {
  local port=$1
  while port_in_use "$port"; do port=$((port + 1)); done
  echo "$port"
}
field() { sed -E "s/.*\"$1\":([0-9.]+).*/\1/" <<<"$2"; }

log "seeding $PLAYERS players"
"$BIN/prismvolley-loadgen" seed --db "sqlite:$WORK/bench.db" --players "$PLAYERS"

PORT="$(free_port 18080)"
"$BIN/prismvolley-server" --listen "127.0.0.1:$PORT" --db "sqlite:$WORK/bench.db" \
  --threads $((CONNECTIONS + 16)) --keep-alive-max 100000000 --keep-alive-timeout 600 \
  --max-connections $((IDLE + CONNECTIONS + 1000)) \
  --ip-rate 0 --max-connections-per-address 0 --user-rate 0 --max-points-per-second 1000000 2>"$WORK/server.log" &
SERVER_PID=$!
for _ in $(seq 1 600); do
  curl -fs "http://127.0.0.1:$PORT/healthz" >/dev/null 2>&1 && break
  kill -0 "$SERVER_PID" 2>/dev/null || { log "server exited:"; tail -5 "$WORK/server.log" >&2; exit 1; }
  sleep 0.2
done
log "server up on port $PORT ($(grep -c 'loaded players' "$WORK/server.log") boards loaded); load for ${DURATION}s"
HTTP="$("$BIN/prismvolley-loadgen" http --port "$PORT" --players "$PLAYERS" --connections "$CONNECTIONS" \
  --seconds "$DURATION" --idle "$IDLE")"
log "server: $HTTP"
kill -TERM "$SERVER_PID"
wait "$SERVER_PID" 2>/dev/null || true
SERVER_PID=""

RPORT="$(free_port 16379)"
"$REDIS" --port "$RPORT" --bind 127.0.0.1 --save '' --appendonly no --protected-mode yes \
  >"$WORK/redis.log" 2>&1 &
REDIS_PID=$!
for _ in $(seq 1 100); do
  port_in_use "$RPORT" && break
  sleep 0.1
done
log "redis up on port $RPORT; seeding and load for ${DURATION}s"
REDIS_OUT="$("$BIN/prismvolley-loadgen" redis --port "$RPORT" --players "$PLAYERS" --connections "$CONNECTIONS" \
  --seconds "$DURATION")"
log "redis: $REDIS_OUT"

RPS="$(field rps "$HTTP")"
P50="$(field p50_ms "$HTTP")"
P99="$(field p99_ms "$HTTP")"
REDIS_RPS="$(field rps "$REDIS_OUT")"
IDLE_HELD="$(field idle_connections "$HTTP")"
P99_ALONE="$(field p99_ms_without_idle "$HTTP")"
awk -v rps="$RPS" -v p50="$P50" -v p99="$P99" -v redis="$REDIS_RPS" -v idle="$IDLE_HELD" -v alone="$P99_ALONE" 'BEGIN {
  ratio = redis > 0 ? rps / redis : 0
  printf "{\"rps\":%.0f,\"p50_ms\":%.3f,\"p99_ms\":%.3f,\"redis_rps\":%.0f,\"ratio\":%.3f,\"idle_connections\":%d,\"p99_ms_without_idle\":%.3f}\n", rps, p50, p99, redis, ratio, idle, alone
}'
