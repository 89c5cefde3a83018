#!/usr/bin/env bash
# `make bench-server`: the account server under "inputrank" load against a board of 1,000,000 players, and
# the same workload's floor on Redis sorted sets (ZADD GT + ZREVRANK + ZREVRANGE 0 49 per submission), both
# on loopback in this run. The server's load runs twice, alone and while PV_BENCH_IDLE further connections
# stay open and idle. Prints one JSON line: rps, p50_ms, p99_ms (of the run beside the idle connections),
# redis_rps, ratio (rps / redis_rps), idle_connections (idle connections still served at the end) and
# p99_ms_without_idle. Then the fleet (scripts/cluster.sh, PostgreSQL + Redis index): the same workload against
# one instance directly and against three behind haproxy, adding rps_1, p99_ms_1, rps_3, p99_ms_3,
# scale_3_over_1 (rps_3 / rps_1) and redis_bytes_per_player (Redis memory of the index per ranked player and
# board, measured on the seeded boards). Logs go to stderr. Settings: PV_BENCH_PLAYERS (1000000),
# PV_BENCH_CONNECTIONS (32), PV_BENCH_SECONDS (10), PV_BENCH_IDLE (10000), PV_BENCH_FLEET (1; 0 leaves the fleet
# out).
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
chmod 755 "$WORK" # the fleet's PostgreSQL runs as its own user and must reach its folder inside
SERVER_PID=""
REDIS_PID=""
FLEET_DIR="$WORK/fleet"
cleanup() {
  [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null && wait "$SERVER_PID" 2>/dev/null || true
  [ -n "$REDIS_PID" ] && kill "$REDIS_PID" 2>/dev/null && wait "$REDIS_PID" 2>/dev/null || true
  [ -d "$FLEET_DIR" ] && PV_CLUSTER_DIR="$FLEET_DIR" bash scripts/cluster.sh down 2>/dev/null || true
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

# ---- the fleet: one instance alone, then three behind the balancer, over PostgreSQL with the Redis index ----
FLEET_LINE=""
if [ "${PV_BENCH_FLEET:-1}" = "1" ]; then
  export PV_CLUSTER_DIR="$FLEET_DIR" PV_CLUSTER_BIN="$BIN" PV_CLUSTER_INSTANCES=3 PV_CLUSTER_PER_ADDRESS=100000
  export PV_CLUSTER_SERVER_ARGS="--threads $((CONNECTIONS + 16)) --keep-alive-max 100000000 --keep-alive-timeout 600 \
--user-rate 0 --max-points-per-second 1000000 --db-connections 16 --redis-connections 32"
  log "fleet: starting PostgreSQL, Redis, 3 instances and haproxy"
  FRONT="$(bash scripts/cluster.sh up 2>>"$WORK/fleet.log")" || { log "the fleet did not start:"; tail -5 "$WORK/fleet.log" >&2; exit 1; }
  eval "$(bash scripts/cluster.sh env | grep -E '^(PG_URL|REDIS_PORT|INSTANCE_PORT_1)=')"
  log "fleet: seeding $PLAYERS players into PostgreSQL"
  "$BIN/prismvolley-loadgen" seed --db "$PG_URL" --players "$PLAYERS"
  # The index was built empty at start-up: lose it, so that it is built again from the seeded store.
  redis-cli -p "$REDIS_PORT" FLUSHALL >/dev/null
  BEFORE="$(redis-cli -p "$REDIS_PORT" info memory | sed -n 's/^used_memory:\([0-9]*\).*/\1/p')"
  started=$(date +%s.%N)
  for _ in $(seq 1 1200); do
    curl -fs -o /dev/null -X POST --data 'cmd=inputrank&userseq=0&score=0&weekkey=0&modetype=0' \
      "http://127.0.0.1:$INSTANCE_PORT_1/prism_volley/index.php" || true
    curl -fs "http://127.0.0.1:$INSTANCE_PORT_1/metrics" | grep -q '^pv_rank_index_ready 1' && break
    sleep 0.5
  done
  built=$(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
  AFTER="$(redis-cli -p "$REDIS_PORT" info memory | sed -n 's/^used_memory:\([0-9]*\).*/\1/p')"
  BYTES=$(awk -v a="$BEFORE" -v b="$AFTER" -v n="$PLAYERS" 'BEGIN { printf "%.0f", (b - a) / (2 * n) }')
  log "fleet: index of 2 x $PLAYERS bests built from the store in ${built}s, $BYTES bytes per player and board"
  log "fleet: one instance (directly) for ${DURATION}s"
  ONE="$("$BIN/prismvolley-loadgen" http --port "$INSTANCE_PORT_1" --players "$PLAYERS" --connections "$CONNECTIONS" \
    --seconds "$DURATION")"
  log "fleet, one instance: $ONE"
  log "fleet: three instances behind haproxy for ${DURATION}s"
  THREE="$("$BIN/prismvolley-loadgen" http --port "${FRONT##*:}" --players "$PLAYERS" --connections "$CONNECTIONS" \
    --seconds "$DURATION")"
  log "fleet, three instances: $THREE"
  bash scripts/cluster.sh down 2>>"$WORK/fleet.log"
  FLEET_LINE="$(awk -v r1="$(field rps "$ONE")" -v p1="$(field p99_ms "$ONE")" -v r3="$(field rps "$THREE")" \
    -v p3="$(field p99_ms "$THREE")" -v bytes="$BYTES" 'BEGIN {
    printf ",\"rps_1\":%.0f,\"p99_ms_1\":%.3f,\"rps_3\":%.0f,\"p99_ms_3\":%.3f,\"scale_3_over_1\":%.3f,\"redis_bytes_per_player\":%d", r1, p1, r3, p3, (r1 > 0 ? r3 / r1 : 0), bytes
  }')"
fi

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
awk -v rps="$RPS" -v p50="$P50" -v p99="$P99" -v redis="$REDIS_RPS" -v idle="$IDLE_HELD" -v alone="$P99_ALONE" \
  -v fleet="$FLEET_LINE" 'BEGIN {
  ratio = redis > 0 ? rps / redis : 0
  printf "{\"rps\":%.0f,\"p50_ms\":%.3f,\"p99_ms\":%.3f,\"redis_rps\":%.0f,\"ratio\":%.3f,\"idle_connections\":%d,\"p99_ms_without_idle\":%.3f%s}\n", rps, p50, p99, redis, ratio, idle, alone, fleet
}'
