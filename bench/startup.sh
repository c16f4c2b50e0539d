#!/bin/sh
# Time from start to the first frame of the main screen, in the real window under Xvfb.
# Usage: bench/startup.sh [BUILD_DIR [RUNS]]
#   BUILD_DIR  the build to measure (default $SKRANDEL_BUILD_DIR, else build/default)
#   RUNS       how many starts (default 5); the median is the figure
# Start: the moment just before the game's executable is started (stamped by the process that
# then becomes the game, so loading the program and its libraries counts). First frame: the end
# of the first present of a game frame. The game presents when it first waits, which is the
# first pause of the direction pad's reveal: by then the backdrop, the side panel and its
# buttons are drawn and the pad's first blocks shown. What the game means to take after that,
# the reveal's second (1 s over 30 steps) and the new board's blinks (0.6 s), is left out.
# Also shown, as medians: up to host_open_display (loading, static initialisation), from there to
# the end of the window's first (black) present (SDL's video and the window), from there to the
# first frame (sound, the picture files, the drawing), and the whole from the host clock's
# origin, taken as the program is initialised. Exits 1 if a start could not be measured.
set -u
# shellcheck source=bench/session.sh
. "$(dirname "$0")/session.sh"
bench_build "${1:-}"
runs=${2:-5}
bench_session

run=0
: >"$work/startup.txt"
while [ $run -lt "$runs" ]; do
  run=$((run + 1))
  bench_start_game "$work/timing-$run.log"
  i=0
  until grep -q ' frame ' "$log"; do
    i=$((i + 1))
    [ $i -eq 100 ] && bench_check_trace
    if [ $i -gt 200 ] || ! kill -0 "$game_pid" 2>/dev/null; then
      bench_fail "run $run: no frame was shown: $(cat "$work/program.log")"
    fi
    sleep 0.05
  done
  # The quit is heard during the reveal: the picture is finished at once and the game ends.
  bench_stop_game || bench_fail "run $run: the game's exit status was $? after SIGTERM"
  awk '
    $2 == "launch" { launch = $1 }
    $2 == "open" { open = $1; origin = $3 }
    $2 == "present" { presented = $1; if (shown == "") shown = $1 }
    $2 == "frame" {
      if (launch == "" || open == "") exit 1
      printf "%.3f %.3f %.3f %.3f %.3f\n", (presented - launch) / 1000, (open - launch) / 1000,
        (shown - open) / 1000, (presented - shown) / 1000, (presented - origin) / 1000
      exit
    }
  ' "$log" >>"$work/startup.txt" || bench_fail "run $run: the trace lacks the start or the window"
done

all=$(cut -d' ' -f1 "$work/startup.txt" | sort -g | tr '\n' ' ')
med=$(cut -d' ' -f1 "$work/startup.txt" | median)
to_open=$(cut -d' ' -f2 "$work/startup.txt" | median)
to_window=$(cut -d' ' -f3 "$work/startup.txt" | median)
to_frame=$(cut -d' ' -f4 "$work/startup.txt" | median)
from_main=$(cut -d' ' -f5 "$work/startup.txt" | median)
printf 'start to first frame: median %.1f ms over %d runs (%s ms): loading to host_open_display %.1f, SDL video and the window %.1f, drawing to the first frame %.1f; from main %.1f ms [target < 100 ms]\n' \
  "$med" "$runs" "${all% }" "$to_open" "$to_window" "$to_frame" "$from_main"
bench_result "Start to the first frame of the main screen (median)" \
  "$(printf '%.1f ms' "$med")" "< 100 ms"
