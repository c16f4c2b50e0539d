#!/bin/sh
# Processor use and wake-ups of an idle program under Xvfb: the game waiting for a key, or
# the floor program (bench/floor/floor_window.cpp, a window repainted 4.5 times a second).
# Usage: bench/idle_wakes.sh [BUILD_DIR [SECONDS [SCREEN [game|floor [shown|unmapped|covered]]]]]
#   SECONDS  how long to measure once the program idles (default 20)
#   SCREEN   WIDTHxHEIGHT (default 1024x768: the window at 1x; 1920x1080 2x, 3840x2160 4x)
#   unmapped measures with the window taken off the screen, as a minimised one is; covered
#   with the floor program's window of the same size over it (on the 1024 x 768 screen)
# Prints "CPU_PERCENT WAKES_PER_SECOND": the processor time of all threads over the wall
# clock, and the voluntary and involuntary context switches of all threads a second.
set -u
# shellcheck source=bench/session.sh
. "$(dirname "$0")/session.sh"
bench_build "${1:-}"
seconds=${2:-20}
screen=${3:-1024x768}
who=${4:-game}
# The floor program may come from another build (BENCH_FLOOR_WINDOW).
floor_window=${BENCH_FLOOR_WINDOW:-$build/bench/floor_window}
state=${5:-shown}
bench_session "$screen"
case $who in
  game)
    bench_start_game
    bench_wait_idle || bench_fail "the game did not come to wait for a key: $(cat "$work/program.log")"
    title=Skrandel
    ;;
  floor)
    [ -x "$floor_window" ] || bench_fail "no $floor_window (build the target floor_window)"
    "$floor_window" >"$work/program.log" 2>&1 &
    game_pid=$!
    title=Floor
    window_of_title Floor >/dev/null || bench_fail "the floor program showed no window"
    ;;
  *) bench_fail "no program $who (game or floor)" ;;
esac
cover_pid=""
case $state in
  unmapped)
    xdotool windowunmap --sync "$(window_of_title "$title")" || bench_fail "could not unmap the window"
    ;;
  covered)
    "$floor_window" 1 >"$work/cover.log" 2>&1 &
    cover_pid=$!
    window_of_title Floor >/dev/null || bench_fail "the covering window did not show"
    ;;
esac
sleep 1

cpu_ns() {
  cat /proc/"$game_pid"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%.0f\n", n }'
}
switches() {
  cat /proc/"$game_pid"/task/*/status 2>/dev/null |
    awk '/^(non)?voluntary_ctxt_switches:/ { n += $2 } END { printf "%.0f\n", n }'
}

cpu_start=$(cpu_ns)
switches_start=$(switches)
wall_start=$(date +%s%N)
sleep "$seconds"
cpu_end=$(cpu_ns)
switches_end=$(switches)
wall_end=$(date +%s%N)
kill -0 "$game_pid" 2>/dev/null || bench_fail "the program ended while it was measured"
if [ -n "$cover_pid" ]; then
  kill -TERM "$cover_pid"
  wait "$cover_pid"
fi
bench_stop_game || bench_fail "the exit status was $? after SIGTERM"
awk -v c=$((cpu_end - cpu_start)) -v s=$((switches_end - switches_start)) \
  -v w=$((wall_end - wall_start)) 'BEGIN { printf "%.3f %.2f\n", 100 * c / w, s / (w / 1e9) }'
