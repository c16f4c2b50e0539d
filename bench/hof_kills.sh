#!/bin/sh
# Finished games the hall of fame keeps while copies of the game are killed and its lock is
# held by another process: hof_kills (32 copies on one file, 30 games each, 28 SIGKILLs at
# random moments, a new copy after each, and a process taking the lock at random moments for
# up to 0.6 s; one more start at the end counts what waits) for a few seeds, and the sums.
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
# "32 copies, K killed, H locks held: F games finished, E ending when killed, N in the file
# (W waited for the next start, S still wait): L lost, T counted twice": its numbers in order.
sums=$(printf '%s' "$lines" | sed 's/[^0-9]\{1,\}/ /g' | awk '
  { killed += $2; holds += $3; finished += $4; ending += $5; in_file += $6; waited += $7
    still += $8; lost += $9; twice += $10 }
  END { printf "%d %d %d %d %d %d %d %d %d\n", killed, holds, finished, ending, in_file, waited,
        still, lost, twice }')
# shellcheck disable=SC2086 # nine numbers
set -- $sums
echo "in all: $1 copies killed, $2 locks held, $3 games finished, $4 ending when killed, $5 in the file ($6 waited for the next start, $7 still wait): $8 lost, $9 counted twice [target: none lost, none twice]"
bench_result "Finished games kept, 32 copies on one file, 28 killed and the lock held at random ($runs runs)" \
  "$8 of $3 lost, $9 counted twice" "none lost, none twice"
