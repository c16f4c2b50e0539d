#!/bin/sh
# Finished games the hall of fame keeps while copies of the game are killed: hof_kills (32
# copies on one file, 30 games each, 28 SIGKILLs at random moments, a new copy after each)
# for a few seeds, and the sums.
# Usage: bench/hof_kills.sh [BUILD_DIR [RUNS]]
#   BUILD_DIR  the build to measure (default $SKRANDEL_BUILD_DIR, else build/default)
#   RUNS       runs with seeds 1..RUNS (default 5)
# A game is finished once its card closed; a killed copy's last game may have been saved
# without being told finished. Exits 1 if it could not run.
set -u
# shellcheck source=bench/session.sh
. "$(dirname "$0")/session.sh"
bench_build "${1:-}"
runs=${2:-5}
program=$build/bench/hof_kills
[ -x "$program" ] || bench_fail "no $program (needs SKRANDEL_BENCH=ON)"

lines=""
seed=1
while [ "$seed" -le "$runs" ]; do
  line=$("$program" 32 28 30 "$seed") || bench_fail "hof_kills failed: $line"
  echo "$line"
  lines="$lines$line
"
  seed=$((seed + 1))
done
# "32 copies, 28 killed: F games finished, E ending when killed, N in the file: L lost, T counted twice"
sums=$(printf '%s' "$lines" | awk '
  { killed += $3; finished += $5; ending += $8; in_file += $12; lost += $16; twice += $18 }
  END { printf "%d %d %d %d %d %d\n", killed, finished, ending, in_file, lost, twice }')
# shellcheck disable=SC2086 # six numbers
set -- $sums
echo "in all: $1 copies killed, $2 games finished, $3 ending when killed, $4 in the file: $5 lost, $6 counted twice [target: none lost, none twice]"
bench_result "Finished games kept, 32 copies on one file, 28 killed at random ($runs runs)" \
  "$5 of $2 lost, $6 counted twice" "none lost, none twice"
