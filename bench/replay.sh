#!/bin/sh
# The replay file's size per 100 turns, over the recorded games of tests/replay/games, and
# how long --check-replay takes for the longest of them (the whole program: start, read, play,
# print; median of RUNS).
# Usage: bench/replay.sh [BUILD_DIR [RUNS]]
set -u
# shellcheck source=bench/session.sh
. "$(dirname "$0")/session.sh"
bench_build "${1:-}"
runs=${2:-9}
games=$bench_root/tests/replay/games
program=$build/skrandel
[ -x "$program" ] || bench_fail "no $program"

# Each game with 30 turns or more: its bytes, its turns.
sizes=$(mktemp)
trap 'rm -f "$sizes"' EXIT
longest="" longest_turns=0
while read -r file l level s score t turns rest; do
  case $file in '#'* | '') continue ;; esac
  : "$l $level $s $score $t $rest"
  [ "$turns" -ge 30 ] || continue
  echo "$(stat -c %s "$games/$file") $turns" >>"$sizes"
  if [ "$turns" -gt "$longest_turns" ]; then longest=$file longest_turns=$turns; fi
done <"$games/games.txt"
per_100=$(awk '{ all += $1 * 100 / $2; body += ($1 - 35) * 100 / $2; n++ }
  END { printf "%.0f bytes (%.0f of them items; %d games)", all / n, body / n, n }' "$sizes")
echo "replay file per 100 turns: $per_100"
bench_result "Replay file size per 100 turns (mean over the recorded games of 30 turns or more; a file is 35 bytes of header and trailer and about a byte a turn)" "$per_100" "a few hundred bytes a game"

: >"$sizes"
run=0
while [ $run -lt "$runs" ]; do
  run=$((run + 1))
  start=$(date +%s%N)
  "$program" --check-replay "$games/$longest" >/dev/null || bench_fail "--check-replay refused $longest"
  end=$(date +%s%N)
  echo $(((end - start) / 1000)) >>"$sizes"
done
median_us=$(sort -n "$sizes" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
echo "--check-replay of $longest ($longest_turns turns): $((median_us / 1000)).$(printf %03d $((median_us % 1000))) ms"
bench_result "--check-replay of the longest recorded game ($longest, $longest_turns turns; the whole run, median of $runs)" "$((median_us / 1000)).$(printf %03d $((median_us % 1000))) ms" "-"

# What one turn's checkpoint of the replay file costs early in a game and far into one
# (bench_replay_checkpoint, Google Benchmark; wall time, median of 5).
checkpoint=$build/bench/bench_replay_checkpoint
[ -x "$checkpoint" ] || bench_fail "no $checkpoint (needs libbenchmark-dev and SKRANDEL_BENCH=ON)"
results=$("$checkpoint" --benchmark_filter='BM_CheckpointAfterTurns/(100|100000)/' \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_format=csv 2>/dev/null) || bench_fail "bench_replay_checkpoint failed"
line=$(echo "$results" | awk -F, '
  $1 ~ /_median"$/ { us = $5 == "ns" ? $3 / 1000 : $5 == "ms" ? $3 * 1000 : $3
                     if ($1 ~ /\/100\//) early = us; else late = us }
  END { if (early == "" || late == "") exit 1; printf "%.1f us after 100 turns, %.1f us after 100,000", early, late }') ||
  bench_fail "bench_replay_checkpoint gave no result: $results"
echo "a turn's checkpoint of the replay file: $line"
bench_result "A turn's checkpoint of the replay file (its new bytes and trailer written)" "$line" "the same however long the game"
