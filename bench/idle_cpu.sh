#!/bin/sh
# Processor use of the real window while it waits for a key, under Xvfb.
# Usage: bench/idle_cpu.sh [BUILD_DIR [SECONDS [SCREEN]]]
#   BUILD_DIR  the build to measure (default $SKRANDEL_BUILD_DIR, else build/default)
#   SECONDS    how long to measure once the game waits for a key (default 20)
#   SCREEN     the X screen, WIDTHxHEIGHT (default 1024x768, where the window opens at 1x;
#              1920x1080 gives 2x, 3840x2160 4x)
# The game runs in a scratch directory (its hall of fame lands there) with SDL's silent audio
# driver, whose thread wakes like a sound card's. Counted: the processor time of all its
# threads (nanoseconds from /proc/<pid>/task/*/schedstat), over the wall-clock time between.
# The backdrop's colour drift goes on meanwhile, as it does for a player: a few presents a
# second. Exits 1 if the game could not be measured.
set -u
# shellcheck source=bench/session.sh
. "$(dirname "$0")/session.sh"
bench_build "${1:-}"
seconds=${2:-20}
screen=${3:-1024x768}
bench_session "$screen"
bench_start_game
bench_wait_idle || bench_fail "the game did not come to wait for a key: $(cat "$work/program.log")"
window_size=$(xdotool getwindowgeometry --shell "$(window_of_title Skrandel)" |
  awk -F= '$1 == "WIDTH" { w = $2 } $1 == "HEIGHT" { h = $2 } END { print w "x" h }')
scale=$(echo "$window_size" | awk -Fx '{ printf "%g", $1 / 640 }')
sleep 1

# The processor time of every thread alive, in nanoseconds (clock ticks of /proc/<pid>/stat,
# which counts all threads, where the kernel keeps no schedstat).
cpu_ns() {
  if [ -r "/proc/$game_pid/schedstat" ]; then
    cat /proc/"$game_pid"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%.0f\n", n }'
  else
    awk -v hz="$(getconf CLK_TCK)" '{ printf "%.0f\n", ($14 + $15) * 1e9 / hz }' "/proc/$game_pid/stat"
  fi
}
frames() { grep -c ' present ' "$log"; }

cpu_start=$(cpu_ns)
wall_start=$(date +%s%N)
presents_start=$(frames)
sleep "$seconds"
cpu_end=$(cpu_ns)
wall_end=$(date +%s%N)
presents_end=$(frames)
kill -0 "$game_pid" 2>/dev/null || bench_fail "the game ended while it was measured"
threads=$(ls "/proc/$game_pid/task" | wc -l)
bench_stop_game || bench_fail "the game's exit status was $? after SIGTERM"

share=$(awk -v c=$((cpu_end - cpu_start)) -v w=$((wall_end - wall_start)) \
  'BEGIN { printf "%.2f", 100 * c / w }')
awk -v c=$((cpu_end - cpu_start)) -v w=$((wall_end - wall_start)) -v share="$share" \
  -v p=$((presents_end - presents_start)) -v t="$threads" -v scale="$scale" \
  -v size="$window_size" -v screen="$screen" 'BEGIN {
    printf "idle processor use at %sx: %s %% of one core while waiting for a key (%.1f ms of processor time in %.1f s, %d threads, %d presents, window %s on %s) [target < 0.5 %%]\n",
      scale, share, c / 1e6, w / 1e9, t, p, size, screen
  }'
bench_result "Processor use while waiting for a key, window at ${scale}x ($window_size on $screen)" \
  "$share % of one core" "< 0.5 % of a core"
