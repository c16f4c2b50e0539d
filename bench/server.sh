#!/bin/sh
# The server's figures over loopback (bench/server/server_load): verified submissions a second
# and p50/p99 at 1, 64 and 256 clients for one server on SQLite, one on PostgreSQL and three on
# one PostgreSQL, with 100-turn games and the level-21 game, beside the in-process check's rate;
# 256 clients paced at 2,000 games a second; the board query with 1,000,000 games stored; and
# the bad requests of docs/SERVER.md. Each server runs on 4 cores (taskset), the clients on
# others. PostgreSQL is a cluster of the bench's own in a temporary folder.
# Usage: bench/server.sh [BUILD_DIR [SECONDS]]
set -u
# shellcheck source=bench/session.sh
. "$(dirname "$0")/session.sh"
bench_build "${1:-}"
seconds=${2:-5}
server=$build/skrandel-server
load=$build/bench/server/server_load
[ -x "$server" ] && [ -x "$load" ] || bench_fail "no $server or $load"
pg_bin=/usr/lib/postgresql/15/bin
scratch=$(mktemp -d /tmp/skrandel-server-bench-XXXXXX)
server_pids=""
cleanup() {
  for pid in $server_pids; do kill "$pid" 2>/dev/null; done
  [ -d "$scratch/pg" ] && as_owner "$pg_bin/pg_ctl" -D "$scratch/pg" -m immediate -w stop >/dev/null 2>&1
  rm -rf "$scratch"
}
trap cleanup EXIT
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u nobody -- "$@"; else "$@"; fi
}
server_cores=0-3
client_cores=4-$(($(nproc) - 1))

# start_server DB [ARGS...]: a server on a free port; its port in $port.
start_server() {
  db=$1
  shift
  log=$scratch/server-$$-$(date +%s%N).log
  taskset -c "$server_cores" "$server" --listen 127.0.0.1:0 --db "$db" --rate-limit 0 "$@" 2>"$log" &
  server_pids="$server_pids $!"
  last_pid=$!
  port=""
  tries=0
  while [ -z "$port" ] && [ $tries -lt 3000 ]; do
    port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$log")
    kill -0 "$last_pid" 2>/dev/null || bench_fail "the server did not start: $(cat "$log")"
    [ -n "$port" ] || sleep 0.01
    tries=$((tries + 1))
  done
  [ -n "$port" ] || bench_fail "the server named no port"
}
stop_servers() {
  for pid in $server_pids; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
  server_pids=""
}

start_postgres() {
  mkdir "$scratch/pg"
  [ "$(id -u)" -eq 0 ] && chown nobody "$scratch" "$scratch/pg"
  as_owner "$pg_bin/initdb" -D "$scratch/pg" -U skrandel --auth=trust -E UTF8 >/dev/null ||
    bench_fail "initdb failed"
  pg_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  as_owner "$pg_bin/pg_ctl" -D "$scratch/pg" -l "$scratch/pg/log" -w -o \
    "-c listen_addresses=127.0.0.1 -p $pg_port -c unix_socket_directories=$scratch/pg -c max_connections=300" \
    start >/dev/null || bench_fail "pg_ctl start failed"
  pg_database=0
}
# A fresh database on the cluster for each run, so no game is sent twice.
fresh_postgres() {
  pg_database=$((pg_database + 1))
  as_owner "$pg_bin/psql" -h 127.0.0.1 -p "$pg_port" -U skrandel -d postgres -qc \
    "CREATE DATABASE run$pg_database" >/dev/null || bench_fail "createdb failed"
  db_url=postgresql://skrandel@127.0.0.1:$pg_port/run$pg_database
}

games=$scratch/games.bin
level21=$scratch/level21.bin
"$load" make-games 60000 "$games" >/dev/null
"$load" over "$level21" "$bench_root/tests/replay/games/grindles-100.skr" >/dev/null
echo "== the in-process check (one thread, no HTTP, no database)"
"$load" verify "$games" 3 | sed 's/^/100-turn games: /'
"$load" verify "$level21" 3 | sed 's/^/the level-21 game: /'

# run SETUP: one server on SQLite, one on PostgreSQL, or three on one PostgreSQL.
run() {
  setup=$1 clients=$2 file=$3 mode=$4 rate=${5:-0}
  case $setup in
    sqlite) start_server "sqlite:$scratch/run-$$-$(date +%s%N).db"; ports=$port ;;
    postgres) fresh_postgres; start_server "$db_url"; ports=$port ;;
    three)
      fresh_postgres
      start_server "$db_url"; ports=$port
      start_server "$db_url"; ports=$ports,$port
      start_server "$db_url"; ports=$ports,$port
      ;;
  esac
  taskset -c "$client_cores" "$load" "$mode" "$ports" "$clients" "$file" "$seconds" "$rate"
  stop_servers
}

start_postgres
# Three servers get the 4 cores each would have on a machine of its own only on a larger
# machine; here they share the same 4.
for setup in sqlite postgres three; do
  echo "== $setup: 100-turn games, each once"
  for clients in 1 64 256; do run "$setup" "$clients" "$games" load; done
  run "$setup" 256 "$games" load 2000
  echo "== $setup: the level-21 game (1,091 turns), the same again (answered 200)"
  for clients in 1 64 256; do run "$setup" "$clients" "$level21" repeat; done
done

echo "== the board query with 1,000,000 games stored (half of them on today's board, 100,000 players)"
board_db=$scratch/board.db
"$load" fill "sqlite:$board_db" 1000000 100000 | sed 's/^/sqlite: /'
start_server "sqlite:$board_db"
"$load" board "$port" 2000 | sed 's/^/sqlite: /'
stop_servers
fresh_postgres
"$load" fill "$db_url" 1000000 100000 | sed 's/^/postgresql: /'
start_server "$db_url"
"$load" board "$port" 2000 | sed 's/^/postgresql: /'
stop_servers
