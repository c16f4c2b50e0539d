#!/bin/sh
# Processor use of the real window while it waits for a key, under Xvfb.
# Usage: bench/idle_cpu.sh [PROGRAM [SECONDS]]
#   PROGRAM  the window to measure (default: the game, build/default/skrandel, else the first
#            one found in a build directory, else the real-window test's probe). The game runs
#            in a scratch directory with CDTMP pointing there, so its hall of fame lands there.
#   SECONDS  how long to measure after a settling time of 3 s (default 20)
# Prints the share of one core used (from /proc/<pid>/schedstat, nanoseconds) and the resident
# memory at the end.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-}
seconds=${2:-20}
if [ -z "$program" ]; then
  for candidate in "$root"/build/default/skrandel "$root"/build*/skrandel "$root"/build/*/skrandel \
    "$root"/build/default/tests/realwindow/realwindow_probe \
    "$root"/build*/tests/realwindow/realwindow_probe "$root"/build/*/tests/realwindow/realwindow_probe; do
    if [ -x "$candidate" ]; then
      program=$candidate
      break
    fi
  done
fi
[ -n "$program" ] && [ -x "$program" ] || { echo "no program to measure (build the tests first)" >&2; exit 1; }
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")

work=$(mktemp -d)
. "$root/tests/realwindow/xvfb_session.sh"
start_xvfb "$work" || { echo "Xvfb is needed" >&2; exit 1; }
trap 'stop_xvfb; rm -rf "$work"' EXIT

cd "$work"
case $(basename "$program") in
  realwindow_probe) "$program" "$work/report.txt" >"$work/program.log" 2>&1 & ;;
  *) CDTMP="$work" "$program" >"$work/program.log" 2>&1 & ;;
esac
pid=$!
sleep 3
kill -0 $pid 2>/dev/null || { echo "the program ended early:" >&2; cat "$work/program.log" >&2; exit 1; }

cpu_ns() {
  if [ -r /proc/$pid/schedstat ]; then
    cut -d' ' -f1 /proc/$pid/schedstat
  else  # clock ticks of user + system time
    awk -v hz="$(getconf CLK_TCK)" '{ printf "%.0f\n", ($14 + $15) * 1e9 / hz }' /proc/$pid/stat
  fi
}
now_ns() { date +%s%N; }

cpu_start=$(cpu_ns)
wall_start=$(now_ns)
sleep "$seconds"
cpu_end=$(cpu_ns)
wall_end=$(now_ns)
rss_kb=$(awk '/^VmRSS/ { print $2 }' /proc/$pid/status)
kill -TERM $pid
wait $pid 2>/dev/null

awk -v c=$((cpu_end - cpu_start)) -v w=$((wall_end - wall_start)) -v rss="$rss_kb" \
  -v name="$program" 'BEGIN {
    printf "%s waiting for a key: %.3f %% of one core over %.1f s (%.1f ms of processor time), %d kB resident\n",
      name, 100 * c / w, w / 1e9, c / 1e6, rss
  }'
