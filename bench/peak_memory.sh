#!/bin/sh
# Peak resident memory of the real window over a short scripted game, under Xvfb.
# Usage: bench/peak_memory.sh [BUILD_DIR]
#   BUILD_DIR  the build to measure (default $SKRANDEL_BUILD_DIR, else build/default)
# The game (silent audio driver, hall of fame in a scratch directory) is played with keys and
# clicks: steps, stays, Sonic, Teleport, each of the three cards opened and closed, Quiet on and
# off, clicks on the pad and the board, a new game, and full screen on and off once (the
# screen is Xvfb's 1024 x 768). Read at the end, before SIGTERM: VmHWM, the peak of the
# resident set, from /proc/<pid>/status. Exits 1 if the game could not be measured.
set -u
# shellcheck source=bench/session.sh
. "$(dirname "$0")/session.sh"
bench_build "${1:-}"
bench_session
bench_start_game
bench_wait_idle || bench_fail "the game did not come to wait for a key: $(cat "$work/program.log")"
bench_focus
idle_kb=$(awk '/^VmRSS/ { print $2 }' "/proc/$game_pid/status")

press() {
  kill -0 "$game_pid" 2>/dev/null || bench_fail "the game ended during the scripted game"
  xdotool "$@"
  sleep 0.25
}
for key in 8 4 6 2 space a x b x c x q q s t 9 3 7 1; do press key "$key"; done
press mousemove --window "$window" 565 406 click 1  # the pad's centre: stay
press mousemove --window "$window" 100 100 click 1  # the board: a step towards the click
press key F11
for key in 8 2 4 6; do press key "$key"; done
press key F11
for key in n Return 6 4 space 80 88; do press key "$key"; done  # 80, 88: keypad 8 and 2
sleep 1.5  # a new board's blinks

peak_kb=$(awk '/^VmHWM/ { print $2 }' "/proc/$game_pid/status")
rss_kb=$(awk '/^VmRSS/ { print $2 }' "/proc/$game_pid/status")
[ -n "$peak_kb" ] || bench_fail "no VmHWM in /proc/$game_pid/status"
bench_stop_game || bench_fail "the game's exit status was $? after SIGTERM"
peak=$(awk -v k="$peak_kb" 'BEGIN { printf "%.1f", k / 1024 }')
awk -v p="$peak" -v r="$rss_kb" -v i="$idle_kb" 'BEGIN {
  printf "peak resident memory: %s MiB (VmHWM) over a scripted game; %.1f MiB resident at the end, %.1f MiB when the first board waited [target < 20 MiB]\n",
    p, r / 1024, i / 1024
}'
bench_result "Peak resident memory of the real window (VmHWM)" "$peak MiB" "< 20 MiB"
