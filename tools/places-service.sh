#!/usr/bin/env bash
# Brings the places service up and down on this machine, from the files in deploy/: a
# throwaway PostgreSQL cluster (a primary and a streaming replica) in a temporary folder, the
# pooler, two places servers and the balancer. No system service is used or needed.
#
#   tools/places-service.sh up [build]            everything (the cluster is made when missing)
#   tools/places-service.sh load fixture|full [build]   the test fixture or the full open data
#   tools/places-service.sh down                  stops everything this script started
#   tools/places-service.sh status
#   tools/places-service.sh drain|undrain server1|server2   the balancer stops (starts again)
#                                                 sending requests to that server
# Lower-level, for the tests and for operations (see deploy/OPERATIONS.md):
#   tools/places-service.sh cluster-up DIR        primary and replica in DIR (Unix sockets only)
#   tools/places-service.sh node-stop DIR primary|replica
#   tools/places-service.sh node-start DIR primary|replica
#   tools/places-service.sh cluster-down DIR
#
# Settings (environment): NVX_SERVICE_DIR (default /tmp/nvx-places-service), NVX_PRIMARY_PORT
# (5433), NVX_REPLICA_PORT (5434), NVX_POOLER_PORT (6432), NVX_SERVER1_PORT (8081),
# NVX_SERVER2_PORT (8082), NVX_BALANCER_PORT (8080), NVX_POOLERS (pooler processes sharing the
# pooler port, 2), NVX_DB_USER (the user the cluster runs as
# when this runs as root; default postgres), NVX_PG_BIN (/usr/lib/postgresql/15/bin),
# NVX_SERVER1_CPUS, NVX_SERVER2_CPUS (CPUs a server may run on, as taskset -c takes them; unset:
# any. On one machine this stands in for servers on machines of their own when measuring).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
pgbin="${NVX_PG_BIN:-/usr/lib/postgresql/15/bin}"
primary_port="${NVX_PRIMARY_PORT:-5433}"
replica_port="${NVX_REPLICA_PORT:-5434}"
service_dir="${NVX_SERVICE_DIR:-/tmp/nvx-places-service}"
export NVX_SERVICE_DIR="$service_dir"
export NVX_POOLER_PORT="${NVX_POOLER_PORT:-6432}"
export NVX_SERVER1_PORT="${NVX_SERVER1_PORT:-8081}"
export NVX_SERVER2_PORT="${NVX_SERVER2_PORT:-8082}"
export NVX_BALANCER_PORT="${NVX_BALANCER_PORT:-8080}"
poolers="${NVX_POOLERS:-2}"

say() { echo "places-service: $*" >&2; }
die() { say "$*"; exit 1; }

# PostgreSQL and the pooler refuse to run as root: as root they run as an unprivileged user.
db_user=""
if [ "$(id -u)" -eq 0 ]; then db_user="${NVX_DB_USER:-postgres}"; fi
as_db() {
  if [ -n "$db_user" ]; then runuser -u "$db_user" -- "$@"; else "$@"; fi
}

need_binaries() {
  [ -x "$pgbin/initdb" ] && [ -x "$pgbin/pg_ctl" ] ||
    die "the PostgreSQL binaries are missing in $pgbin (make setup installs postgresql-15)"
}

port_of() { if [ "$2" = primary ]; then echo "$primary_port"; else echo "$replica_port"; fi; }

psql_on() {  # DIR PORT SQL...
  local dir="$1" port="$2"
  shift 2
  "$pgbin/psql" -X -q -v ON_ERROR_STOP=1 -h "$dir/run" -p "$port" -U nvx "$@"
}

node_start() {  # DIR NODE
  local dir="$1" node="$2" port
  port="$(port_of "$dir" "$node")"
  if as_db "$pgbin/pg_ctl" -D "$dir/$node" status >/dev/null 2>&1; then return 0; fi
  as_db "$pgbin/pg_ctl" -D "$dir/$node" -l "$dir/log/$node.log" -w -t 60 \
    -o "-p $port -k $dir/run" start >/dev/null ||
    die "the $node did not start; see $dir/log/$node.log"
}

node_stop() {  # DIR NODE
  local dir="$1" node="$2"
  [ -d "$dir/$node" ] || return 0
  if as_db "$pgbin/pg_ctl" -D "$dir/$node" status >/dev/null 2>&1; then
    as_db "$pgbin/pg_ctl" -D "$dir/$node" -m fast -w -t 60 stop >/dev/null
  fi
}

# The repo's settings into a node's folder (a cluster made before a change gets it too); a
# running node reads them again.
node_settings() {  # DIR NODE
  local dir="$1" node="$2"
  cp "$root/deploy/postgresql/postgresql.conf" "$dir/$node/places.conf"
  cp "$root/deploy/postgresql/throwaway.conf" "$dir/$node/throwaway.conf"
  if [ -n "$db_user" ]; then chown "$db_user" "$dir/$node/places.conf" "$dir/$node/throwaway.conf"; fi
  if as_db "$pgbin/pg_ctl" -D "$dir/$node" status >/dev/null 2>&1; then
    as_db "$pgbin/pg_ctl" -D "$dir/$node" reload >/dev/null
  fi
}

cluster_up() {  # DIR
  local dir="$1"
  need_binaries
  mkdir -p "$dir/run" "$dir/log"
  if [ -n "$db_user" ]; then chown "$db_user" "$dir" "$dir/run" "$dir/log"; fi
  chmod 0700 "$dir/run"
  local created=""
  if [ ! -d "$dir/primary" ]; then
    as_db "$pgbin/initdb" -D "$dir/primary" -U nvx --auth=trust -E UTF8 --locale=C.UTF-8 \
      >"$dir/log/initdb.log" 2>&1 || die "initdb failed; see $dir/log/initdb.log"
    cp "$root/deploy/postgresql/pg_hba.conf" "$dir/primary/pg_hba.conf"
    if [ -n "$db_user" ]; then chown "$db_user" "$dir/primary/"*.conf; fi
    printf "include 'places.conf'\ninclude 'throwaway.conf'\n" >>"$dir/primary/postgresql.conf"
    created=yes
  fi
  node_settings "$dir" primary
  node_start "$dir" primary
  if [ -n "$created" ]; then
    psql_on "$dir" "$primary_port" -d postgres -c "CREATE DATABASE places"
    psql_on "$dir" "$primary_port" -d places \
      -c "CREATE EXTENSION IF NOT EXISTS postgis" -c "CREATE EXTENSION IF NOT EXISTS unaccent" \
      -c "CREATE EXTENSION IF NOT EXISTS cube"
  fi
  if [ ! -d "$dir/replica" ]; then
    as_db "$pgbin/pg_basebackup" -h "$dir/run" -p "$primary_port" -U nvx -D "$dir/replica" \
      -R -X stream -c fast >"$dir/log/basebackup.log" 2>&1 ||
      die "the replica's base backup failed; see $dir/log/basebackup.log"
  fi
  node_settings "$dir" replica
  node_start "$dir" replica
  # The replica is in use once it streams from the primary (at most 30 s).
  local tries
  for tries in $(seq 1 60); do
    if [ "$(psql_on "$dir" "$primary_port" -d postgres -tAc \
      "SELECT count(*) FROM pg_stat_replication WHERE state = 'streaming'")" -ge 1 ]; then
      return 0
    fi
    sleep 0.5
  done
  die "the replica does not stream from the primary; see $dir/log/replica.log"
}

cluster_down() {  # DIR
  node_stop "$1" replica
  node_stop "$1" primary
}

build_folder() {
  local build="${1:-build}"
  case "$build" in /*) ;; *) build="$root/$build" ;; esac
  [ -x "$build/services/places/nvx-places-server" ] ||
    die "$build has no nvx-places-server; build first (make build)"
  echo "$build"
}

fill() {  # TEMPLATE OUT PORT
  sed -e "s|@DIR@|$service_dir|g" -e "s|@RUN@|$service_dir/run|g" \
    -e "s|@SECRETS@|$service_dir/secrets|g" -e "s|@PRIMARY_PORT@|$primary_port|g" \
    -e "s|@REPLICA_PORT@|$replica_port|g" -e "s|@POOLER_PORT@|$NVX_POOLER_PORT|g" \
    -e "s|@PORT@|${3:-}|g" "$1" >"$2"
}

secrets() {
  local secrets="$service_dir/secrets"
  [ -f "$secrets/password" ] && return 0
  mkdir -p "$secrets"
  chmod 0700 "$secrets"
  # Made here, once per cluster; nothing secret lives in the repository.
  head -c 24 /dev/urandom | base64 | tr -d '/+=' >"$secrets/password"
  # Client keys, one a line: the rate limit counts per key, so the load benchmark's clients
  # each take a key of their own, as separate applications would.
  local key
  for key in $(seq 1 64); do head -c 24 /dev/urandom | base64 | tr -d '/+='; done \
    >"$secrets/client-keys"
  local password
  password="$(cat "$secrets/password")"
  echo "\"nvx\" \"$password\"" >"$secrets/userlist.txt"
  echo "127.0.0.1:$NVX_POOLER_PORT:*:nvx:$password" >"$secrets/pgpass"
  chmod 0600 "$secrets/"*
  if [ -n "$db_user" ]; then chown -R "$db_user" "$secrets"; chown root "$secrets/pgpass" "$secrets/client-keys"; chmod 0711 "$secrets"; fi
}

wait_for_http() {  # PORT PATH
  local tries
  for tries in $(seq 1 100); do
    if curl -sf -o /dev/null "http://127.0.0.1:$1$2"; then return 0; fi
    sleep 0.1
  done
  return 1
}

# Waits until the balancer's checks find the server up (or it is drained on purpose).
wait_for_balancer_to_count() {  # SERVER
  local tries state
  command -v socat >/dev/null || return 0
  for tries in $(seq 1 100); do
    state="$(echo "show stat" | socat - "UNIX-CONNECT:$service_dir/haproxy.sock" 2>/dev/null |
      awk -F, -v server="$1" '$1 == "servers" && $2 == server { print $18 }')"
    case "$state" in UP|MAINT) return 0 ;; esac
    sleep 0.1
  done
  return 1
}

# Whether the process a pid file names runs: alive and not a zombie (a killed child that nobody
# has reaped yet still answers kill -0).
running_pidfile() {  # FILE
  [ -f "$1" ] || return 1
  local state
  state="$(ps -o stat= -p "$(cat "$1")" 2>/dev/null)" || return 1
  [ -n "$state" ] && [ "${state:0:1}" != Z ]
}

up() {
  local build
  build="$(build_folder "${1:-}")"
  cluster_up "$service_dir"
  secrets
  local instance
  for instance in $(seq 1 "$poolers"); do
    fill "$root/deploy/pgbouncer/pgbouncer.ini" "$service_dir/pgbouncer$instance.ini"
    sed -i "s|@INSTANCE@|$instance|g" "$service_dir/pgbouncer$instance.ini"
    if [ -n "$db_user" ]; then chown "$db_user" "$service_dir/pgbouncer$instance.ini"; fi
    if ! running_pidfile "$service_dir/pgbouncer$instance.pid"; then
      as_db pgbouncer -d "$service_dir/pgbouncer$instance.ini" || die "pooler $instance did not start"
    fi
  done
  # The schema, so that the servers are ready at once; the places come with `load`.
  "$build/services/places/nvx-places-load" \
    --db "host=$service_dir/run port=$primary_port dbname=places user=nvx" >/dev/null
  local n port
  for n in 1 2; do
    port="NVX_SERVER${n}_PORT"
    port="${!port}"
    fill "$root/deploy/places/server.conf" "$service_dir/server$n.conf" "$port"
    if running_pidfile "$service_dir/server$n.pid"; then
      continue
    fi
    local cpus="NVX_SERVER${n}_CPUS" pin=()
    if [ -n "${!cpus:-}" ]; then pin=(taskset -c "${!cpus}"); fi
    PGPASSFILE="$service_dir/secrets/pgpass" nohup "${pin[@]}" "$build/services/places/nvx-places-server" \
      --config "$service_dir/server$n.conf" >"$service_dir/log/server$n.log" 2>&1 &
    echo $! >"$service_dir/server$n.pid"
    wait_for_http "$port" /readyz || die "server $n is not ready; see $service_dir/log/server$n.log"
  done
  if ! running_pidfile "$service_dir/haproxy.pid"; then
    haproxy -D -f "$root/deploy/haproxy/haproxy.cfg" || die "the balancer did not start"
  fi
  wait_for_http "$NVX_BALANCER_PORT" /readyz || die "the balancer does not answer"
  # A server restarted a moment ago is counted in only at the balancer's next check.
  for n in 1 2; do
    wait_for_balancer_to_count "server$n" || die "the balancer does not count server $n in"
  done
  say "up: balancer http://127.0.0.1:$NVX_BALANCER_PORT (servers $NVX_SERVER1_PORT, $NVX_SERVER2_PORT;" \
    "pooler $NVX_POOLER_PORT; primary and replica in $service_dir). Client keys, one a line: $service_dir/secrets/client-keys"
}

load() {  # fixture|full [build]
  local what="${1:-fixture}" build file
  build="$(build_folder "${2:-}")"
  [ -d "$service_dir/primary" ] || die "no cluster in $service_dir: make service-up first"
  local db="host=$service_dir/run port=$primary_port dbname=places user=nvx"
  case "$what" in
    fixture) "$build/services/places/nvx-places-load" --db "$db" \
      --user fixture "$root/tests/sdk/places/fixtures/places.geojson" ;;
    full)
      file="$root/.data/places.db"
      [ -f "$file" ] || die "$file is missing: make data builds it"
      "$build/services/places/nvx-places-load" --db "$db" --source open_data "$file" ;;
    *) die "load fixture or full, not $what" ;;
  esac
}

# Stops the process a pid file names and waits until it is gone. A server finishes its requests
# first, and its idle kept-alive connections end only when the balancer closes them or they
# time out (10 s): it gets 30 s before it is killed.
stop_pidfile() {  # FILE
  [ -f "$1" ] || return 0
  local pid tries
  pid="$(cat "$1")"
  if running_pidfile "$1"; then
    kill -TERM "$pid"
    for tries in $(seq 1 300); do running_pidfile "$1" || break; sleep 0.1; done
    if running_pidfile "$1"; then
      say "pid $pid did not stop in 30 s; killing it"
      kill -KILL "$pid" 2>/dev/null || true
      for tries in $(seq 1 50); do running_pidfile "$1" || break; sleep 0.1; done
    fi
  fi
  rm -f "$1"
}

down() {
  stop_pidfile "$service_dir/haproxy.pid"
  stop_pidfile "$service_dir/server1.pid"
  stop_pidfile "$service_dir/server2.pid"
  local pidfile
  for pidfile in "$service_dir"/pgbouncer*.pid; do stop_pidfile "$pidfile"; done
  cluster_down "$service_dir"
  say "down (the data stays in $service_dir; rm -rf it to start afresh)"
}

# The balancer's runtime API (deploy/haproxy/haproxy.cfg): takes a server out of rotation, or
# puts it back; requests under way on it finish.
balancer() {  # COMMAND SERVER
  case "$2" in server1|server2) ;; *) die "drain or undrain server1 or server2, not $2" ;; esac
  [ -S "$service_dir/haproxy.sock" ] || die "the balancer is not running"
  command -v socat >/dev/null || die "socat is missing (make setup installs it)"
  local answer
  answer="$(echo "$1 server servers/$2" | socat - "UNIX-CONNECT:$service_dir/haproxy.sock")"
  [ -z "${answer//[[:space:]]/}" ] || die "the balancer refused: $answer"
  say "$2: ${1}d"
}

status() {
  local name
  for name in haproxy server1 server2 pgbouncer1 pgbouncer2; do
    if running_pidfile "$service_dir/$name.pid"; then
      echo "$name: running"; else echo "$name: stopped"; fi
  done
  for name in primary replica; do
    if [ -d "$service_dir/$name" ] && as_db "$pgbin/pg_ctl" -D "$service_dir/$name" status >/dev/null 2>&1; then
      echo "$name: running"; else echo "$name: stopped"; fi
  done
}

command="${1:-}"
shift || true
case "$command" in
  up) up "$@" ;;
  load) load "$@" ;;
  down) down ;;
  status) status ;;
  drain) balancer disable "${1:?server1|server2}" ;;
  undrain) balancer enable "${1:?server1|server2}" ;;
  cluster-up) cluster_up "${1:?DIR}" ;;
  cluster-down) cluster_down "${1:?DIR}" ;;
  node-stop) node_stop "${1:?DIR}" "${2:?primary|replica}" ;;
  node-start) node_start "${1:?DIR}" "${2:?primary|replica}" ;;
  *) sed -n '2,25p' "${BASH_SOURCE[0]}" >&2; exit 2 ;;
esac
