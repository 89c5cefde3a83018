#!/usr/bin/env bash
# A local fleet of the account server on loopback, in a folder of its own: a private PostgreSQL (the truth), a
# Redis (rank index, per-account limit, the fleet's clock), N stateless server instances and haproxy as the
# balancer on one port, with health checks on /healthz. `make cluster` runs `up`.
#
#   cluster.sh up              starts what is not running; prints the balancer's address
#   cluster.sh down            stops exactly what it started (by the process ids it wrote); the data stays
#   cluster.sh status          one line per part (postgresql, redis, instance1..N, haproxy) and a summary;
#                              exits 1 unless every part is healthy
#   cluster.sh start|stop|kill PART   one part (kill: SIGKILL, for failure drills); PART as in status
#   cluster.sh env             the ports and addresses as shell assignments
#   cluster.sh clean           down, then removes the folder
#
# Settings: PV_CLUSTER_DIR (default /tmp/prismvolley-cluster), PV_CLUSTER_INSTANCES (3), PV_CLUSTER_BIN
# (build/bin), PV_CLUSTER_SERVER_ARGS (more flags for every instance), PV_CLUSTER_PER_ADDRESS (connections per
# client address at the balancer, 256). Every port is a free one chosen at the first `up` and kept in
# DIR/cluster.env. Logs are in DIR/*.log.
set -euo pipefail
cd "$(dirname "$0")/.."

DIR="${PV_CLUSTER_DIR:-/tmp/prismvolley-cluster}"
INSTANCES="${PV_CLUSTER_INSTANCES:-3}"
BIN="$(realpath -m "${PV_CLUSTER_BIN:-build/bin}")"
PER_ADDRESS="${PV_CLUSTER_PER_ADDRESS:-256}"
ENV_FILE="$DIR/cluster.env"

log() { echo "cluster: $*" >&2; }
die() {
  log "$*"
  exit 1
}

# ---- ports and state ----------------------------------------------------------------------------------
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

load_env() {
  [ -f "$ENV_FILE" ] || return 1
  # shellcheck disable=SC1090
  . "$ENV_FILE"
}

make_env() {
  mkdir -p "$DIR"
  chmod 755 "$DIR"
  {
    echo "PG_PORT=$(free_port)"
    echo "REDIS_PORT=$(free_port)"
    echo "FRONT_PORT=$(free_port)"
    echo "STATS_PORT=$(free_port)"
    for i in $(seq 1 "$INSTANCES"); do echo "INSTANCE_PORT_$i=$(free_port)"; done
    echo "INSTANCES=$INSTANCES"
  } >"$ENV_FILE"
}

instance_port() {
  local var="INSTANCE_PORT_$1"
  echo "${!var}"
}

# A process counts as alive until it exits: a zombie (killed, not yet reaped by whoever adopted it) does not.
alive() { [ -r "/proc/$1/stat" ] && ! awk '{ exit ($3 == "Z") ? 0 : 1 }' "/proc/$1/stat" 2>/dev/null; }
pid_alive() { [ -f "$1" ] && alive "$(cat "$1")"; }

port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

wait_for() {
  local what="$1" tries="$2"
  shift 2
  for _ in $(seq 1 "$tries"); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  die "$what did not come up (see $DIR/*.log)"
}

# ---- PostgreSQL -----------------------------------------------------------------------------------------
pg_bin() { ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1; }

pg_owner() {
  if [ "$(id -u)" -ne 0 ]; then
    id -un
  elif id -u postgres >/dev/null 2>&1; then
    echo postgres
  else
    id -u pvtest >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin pvtest
    echo pvtest
  fi
}

as_pg_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u "$(pg_owner)" -- "$@"; else "$@"; fi
}

pg_url() { echo "postgresql://postgres@127.0.0.1:$PG_PORT/prismvolley"; }

pg_healthy() { "$(pg_bin)/pg_isready" -q -h 127.0.0.1 -p "$PG_PORT" 2>/dev/null; }

start_postgresql() {
  local bin data="$DIR/pg"
  bin="$(pg_bin)"
  [ -n "$bin" ] || die "PostgreSQL is not installed (scripts/install-deps.sh)"
  if pg_healthy; then return 0; fi
  as_pg_owner test -x "$DIR" ||
    die "PostgreSQL's user $(pg_owner) cannot enter $DIR: every folder above it must be open to others (chmod o+x)"
  if [ ! -s "$data/PG_VERSION" ]; then
    rm -rf "$data"
    mkdir -p "$data"
    chmod 700 "$data"
    [ "$(id -u)" -eq 0 ] && chown "$(pg_owner)" "$data"
    as_pg_owner "$bin/initdb" -D "$data" -U postgres -A trust -E UTF8 --no-locale >"$DIR/initdb.log" 2>&1 ||
      die "initdb failed, see $DIR/initdb.log"
  fi
  touch "$DIR/postgresql.log"
  [ "$(id -u)" -eq 0 ] && chown "$(pg_owner)" "$DIR/postgresql.log"
  as_pg_owner "$bin/pg_ctl" -D "$data" -l "$DIR/postgresql.log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -p $PG_PORT -k $data -c max_connections=300" start >/dev/null ||
    die "PostgreSQL did not start, see $DIR/postgresql.log"
  if ! "$bin/psql" -h 127.0.0.1 -p "$PG_PORT" -U postgres -Atqc \
    "SELECT 1 FROM pg_database WHERE datname = 'prismvolley'" postgres | grep -q 1; then
    "$bin/createdb" -h 127.0.0.1 -p "$PG_PORT" -U postgres prismvolley
  fi
}

stop_postgresql() {
  local bin
  bin="$(pg_bin)"
  [ -n "$bin" ] && [ -f "$DIR/pg/postmaster.pid" ] || return 0
  as_pg_owner "$bin/pg_ctl" -D "$DIR/pg" -m fast -w stop >/dev/null 2>&1 || true
}

kill_postgresql() {
  [ -f "$DIR/pg/postmaster.pid" ] || return 0
  head -n 1 "$DIR/pg/postmaster.pid" >"$DIR/postmaster.kill"
  kill_pidfile "$DIR/postmaster.kill"
  rm -f "$DIR/postmaster.kill"
}

# ---- Redis ----------------------------------------------------------------------------------------------
redis_healthy() { [ "$(redis-cli -h 127.0.0.1 -p "$REDIS_PORT" ping 2>/dev/null)" = "PONG" ]; }

start_redis() {
  if pid_alive "$DIR/redis.pid"; then return 0; fi
  mkdir -p "$DIR/redis"
  # No persistence: the index is rebuilt from PostgreSQL whenever Redis comes back empty.
  redis-server --port "$REDIS_PORT" --bind 127.0.0.1 --protected-mode yes --save '' --appendonly no \
    --dir "$DIR/redis" --daemonize yes --pidfile "$DIR/redis.pid" --logfile "$DIR/redis.log" >/dev/null
  wait_for "Redis" 100 redis_healthy
}

stop_redis() { stop_pidfile "$DIR/redis.pid"; }

# ---- server instances -----------------------------------------------------------------------------------
instance_healthy() {
  curl -fsS -m 2 -o /dev/null "http://127.0.0.1:$(instance_port "$1")/healthz" 2>/dev/null
}

start_instance() {
  local i="$1" port
  port="$(instance_port "$i")"
  if pid_alive "$DIR/instance$i.pid"; then return 0; fi
  [ -x "$BIN/prismvolley-server" ] || die "missing $BIN/prismvolley-server (build first)"
  # Behind the balancer every request comes from its address: the limits per address are the balancer's.
  # shellcheck disable=SC2086
  setsid "$BIN/prismvolley-server" --listen "127.0.0.1:$port" --db "$(pg_url)" \
    --redis "redis://127.0.0.1:$REDIS_PORT" --ip-rate 0 --max-connections-per-address 0 \
    ${PV_CLUSTER_SERVER_ARGS:-} >>"$DIR/instance$i.log" 2>&1 </dev/null &
  echo $! >"$DIR/instance$i.pid"
  wait_for "instance $i" 300 instance_healthy "$i"
}

stop_instance() { stop_pidfile "$DIR/instance$1.pid"; }

# ---- haproxy --------------------------------------------------------------------------------------------
write_haproxy_config() {
  # Two descriptors per proxied connection: as many as the open-file limit allows, at most 20000.
  local hard maxconn=20000
  hard="$(ulimit -Hn)"
  if [ "$hard" != unlimited ] && [ $(((hard - 200) / 2)) -lt "$maxconn" ]; then maxconn=$(((hard - 200) / 2)); fi
  {
    cat <<EOF
global
    maxconn $maxconn
    pidfile $DIR/haproxy.pid

defaults
    mode http
    timeout connect 2s
    timeout client 30s
    timeout server 30s
    timeout http-keep-alive 5s
    option http-keep-alive

frontend game
    bind 127.0.0.1:$FRONT_PORT
    # One address cannot hold every connection: count them per source and refuse beyond the limit.
    stick-table type ip size 200k expire 60s store conn_cur
    tcp-request connection track-sc0 src
    tcp-request connection reject if { sc0_conn_cur gt $PER_ADDRESS }
    default_backend instances

backend instances
    balance roundrobin
    # An instance leaves the rotation when it does not answer (/livez). /healthz also asks the shared
    # PostgreSQL and Redis: were it the check, a moment without PostgreSQL would take every instance out and
    # the players would get the balancer's page instead of the instances' own 503 error records.
    option httpchk GET /livez
    http-check expect status 200
    # A request that found an instance gone is sent again to another one: the commands are safe to repeat
    # (a best only raises, a login finds its account).
    retry-on conn-failure empty-response response-timeout
    retries 2
    option redispatch 1
    default-server inter 500ms fall 2 rise 1 check
EOF
    for i in $(seq 1 "$INSTANCES"); do
      echo "    server instance$i 127.0.0.1:$(instance_port "$i")"
    done
    cat <<EOF

listen stats
    bind 127.0.0.1:$STATS_PORT
    stats enable
    stats uri /stats
EOF
  } >"$DIR/haproxy.cfg"
}

haproxy_healthy() { curl -fsS -m 2 -o /dev/null "http://127.0.0.1:$FRONT_PORT/livez" 2>/dev/null; }

start_haproxy() {
  if pid_alive "$DIR/haproxy.pid"; then return 0; fi
  command -v haproxy >/dev/null || die "haproxy is not installed (scripts/install-deps.sh)"
  write_haproxy_config
  haproxy -q -f "$DIR/haproxy.cfg" -D >>"$DIR/haproxy.log" 2>&1 || die "haproxy did not start, see $DIR/haproxy.log"
  wait_for "haproxy" 100 haproxy_healthy
}

stop_haproxy() { stop_pidfile "$DIR/haproxy.pid"; }

# The balancer's view of an instance: UP, DOWN, ...
haproxy_view() {
  curl -fsS -m 2 "http://127.0.0.1:$STATS_PORT/stats;csv" 2>/dev/null |
    awk -F, -v name="instance$1" '$1 == "instances" && $2 == name { print $18 }'
}

# ---- common ---------------------------------------------------------------------------------------------
# Stops the process of a pid file: SIGTERM, then SIGKILL after 10 s.
stop_pidfile() {
  local file="$1" pid
  [ -f "$file" ] || return 0
  pid="$(cat "$file")"
  if alive "$pid"; then
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 1 100); do
      alive "$pid" || break
      sleep 0.1
    done
    if alive "$pid"; then kill -KILL "$pid" 2>/dev/null || true; fi
  fi
  rm -f "$file"
}

# SIGKILL, and wait until the process is gone.
kill_pidfile() {
  local pid
  [ -f "$1" ] || return 0
  pid="$(cat "$1")"
  kill -KILL "$pid" 2>/dev/null || true
  for _ in $(seq 1 100); do
    alive "$pid" || return 0
    sleep 0.05
  done
}

part_command() {
  local action="$1" part="$2"
  case "$part" in
    postgresql) "${action}_postgresql" ;;
    redis) "${action}_redis" ;;
    haproxy) "${action}_haproxy" ;;
    instance[0-9]*) "${action}_instance" "${part#instance}" ;;
    *) die "unknown part $part (postgresql, redis, instance1..$INSTANCES, haproxy)" ;;
  esac
}

kill_redis() { kill_pidfile "$DIR/redis.pid"; }
kill_instance() { kill_pidfile "$DIR/instance$1.pid"; }
kill_haproxy() { kill_pidfile "$DIR/haproxy.pid"; }

up() {
  load_env || make_env
  load_env
  start_postgresql
  start_redis
  for i in $(seq 1 "$INSTANCES"); do start_instance "$i"; done
  start_haproxy
  log "up: the balancer is http://127.0.0.1:$FRONT_PORT (folder $DIR)"
  log "play against it: make run ARGS=\"--account_server=http://127.0.0.1:$FRONT_PORT" \
    "--time_url11=http://127.0.0.1:$FRONT_PORT/prism_volley/servertime.php\""
  echo "http://127.0.0.1:$FRONT_PORT"
}

down() {
  load_env || return 0
  stop_haproxy
  for i in $(seq 1 "$INSTANCES"); do stop_instance "$i"; done
  stop_redis
  stop_postgresql
  log "down"
}

status() {
  load_env || die "no fleet in $DIR (cluster.sh up)"
  local healthy=0 total=0 line
  report() {
    total=$((total + 1))
    if [ "$2" = ok ]; then healthy=$((healthy + 1)); fi
    printf '%-12s %-8s %s\n' "$1" "$2" "$3"
  }
  if pg_healthy; then report postgresql ok "127.0.0.1:$PG_PORT"; else report postgresql down "127.0.0.1:$PG_PORT"; fi
  if redis_healthy; then report redis ok "127.0.0.1:$REDIS_PORT"; else report redis down "127.0.0.1:$REDIS_PORT"; fi
  for i in $(seq 1 "$INSTANCES"); do
    line="127.0.0.1:$(instance_port "$i") balancer sees $(haproxy_view "$i" || true)"
    if instance_healthy "$i"; then report "instance$i" ok "$line"; else report "instance$i" down "$line"; fi
  done
  if haproxy_healthy; then report haproxy ok "127.0.0.1:$FRONT_PORT"; else report haproxy down "127.0.0.1:$FRONT_PORT"; fi
  echo "$healthy of $total parts healthy"
  [ "$healthy" -eq "$total" ]
}

print_env() {
  load_env || die "no fleet in $DIR (cluster.sh up)"
  cat "$ENV_FILE"
  echo "PG_URL=$(pg_url)"
  echo "FRONT_URL=http://127.0.0.1:$FRONT_PORT"
  echo "DIR=$DIR"
}

case "${1:-}" in
  up) up ;;
  down) down ;;
  status) status ;;
  env) print_env ;;
  start | stop | kill)
    [ -n "${2:-}" ] || die "usage: $0 $1 PART"
    load_env || die "no fleet in $DIR (cluster.sh up)"
    part_command "$1" "$2"
    ;;
  clean)
    down
    rm -rf "$DIR"
    ;;
  *)
    echo "usage: $0 up|down|status|env|start PART|stop PART|kill PART|clean" >&2
    exit 2
    ;;
esac
