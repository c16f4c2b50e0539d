#!/bin/sh
# The cost of one turn of the Grindles on a full board: bench_advance (Google Benchmark), the
# headless host, the drawing of every moved Grindle included.
# Usage: bench/advance.sh [BUILD_DIR [REPETITIONS]]
#   BUILD_DIR    the build to measure (default $SKRANDEL_BUILD_DIR, else build/default)
#   REPETITIONS  runs of each case (default 5); the medians are shown
# Full board: 645 Grindles with the player in a corner (the board of level 129 and on), and 640
# around a player in the middle. Runs in the build directory, where icons.pcx lies, so the
# Grindles are drawn as the game draws them; the sound is off (a crash click would hold the turn
# until the one before has sounded, a wait the game means to take). Exits 1 if it could not run.
set -u
# shellcheck source=bench/session.sh
. "$(dirname "$0")/session.sh"
bench_build "${1:-}"
repetitions=${2:-5}
program=$build/bench/bench_advance
[ -x "$program" ] || bench_fail "no $program (needs libbenchmark-dev and SKRANDEL_BENCH=ON)"

results=$(cd "$build" && "$program" --benchmark_filter='BM_(AdvanceCorner/645|AdvanceCentre/640)$' \
  --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
  --benchmark_format=csv 2>/dev/null) || bench_fail "bench_advance failed"

# name,iterations,real_time,cpu_time,time_unit,...,"destroyed","grindles","icons"
line=$(echo "$results" | awk -F, '
  function us(t, unit) { return unit == "ns" ? t / 1000 : unit == "ms" ? t * 1000 : unit == "s" ? t * 1e6 : t }
  $1 ~ /_median"$/ {
    icons = icons == "" ? $NF : icons && $NF
    if ($1 ~ /Corner/) { corner = us($4, $5); corner_destroyed = $(NF - 2) }
    if ($1 ~ /Centre/) { centre = us($4, $5); centre_destroyed = $(NF - 2) }
  }
  END {
    if (corner == "" || centre == "") exit 1
    if (!icons) exit 2
    printf "%.0f %.0f %d %d\n", corner, centre, corner_destroyed, centre_destroyed
  }')
case $? in
  0) ;;
  2) bench_fail "icons.pcx was not loaded in $build: the Grindles would be drawn as text" ;;
  *) bench_fail "bench_advance gave no result: $results" ;;
esac
set -- $line
echo "one Grindle turn on a full board: $1 us (645 Grindles, $3 destroyed), $2 us (640 around the player, $4 destroyed); processor time, median of $repetitions [target < 16.7 ms, one frame]"
bench_result "One turn of the Grindles, full board (645)" "$1 us" "< 16.7 ms (one frame)"
