#!/bin/sh
# The real game under Xvfb: a short game with keys and clicks, then each way out (SIGTERM,
# SIGINT, SIGHUP, the window's close) must end it with status 0 and the hall of fame written whole.
# usage: run_game_quit.sh SKRANDEL CLOSE_WINDOW WORK_DIR
game=$1
close_window=$2
work=$3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/realwindow/xvfb_session.sh
. "$here/xvfb_session.sh"
command -v xdotool >/dev/null 2>&1 || exit 77
rm -rf "$work"
session_or_skip "$work"
for way in TERM INT HUP close; do
  dir="$work/$way"
  mkdir -p "$dir"
  trace="$dir/timing.log"
  wait_until no_window_named Skrandel || fail "$way: the last copy's window stays"
  (cd "$dir" && CDTMP="$dir" SDL_AUDIODRIVER=dummy SKRANDEL_TIMING_LOG="$trace" exec "$game") \
    >"$dir/out" 2>&1 &
  pid=$!
  window=$(window_of_title Skrandel) || { fail "$way: no window"; kill -9 $pid; continue; }
  # The reveal and the first board's blinks are over once the game waits for a key.
  wait_idle_after "$trace" key 0 || fail "$way: the game did not come to wait for a key"
  keys=0
  for key in 8 4 space 80 2 a x; do  # keypad 8 by keycode, a card opened and closed
    xdotool key --window "$window" "$key"
    keys=$((keys + 1))
    wait_idle_after "$trace" key $keys || fail "$way: the game did not take in the key $key"
  done
  xdotool mousemove --window "$window" 565 400 click 1  # the pad's centre: stay
  wait_idle_after "$trace" click 1 || fail "$way: the game did not take in the click"
  kill -0 $pid 2>/dev/null || fail "$way: the game ended before it was asked to"
  case $way in
    close) "$close_window" "$window" ;;
    *) kill -s "$way" $pid ;;
  esac
  expect_clean_end "$way" $pid "$dir" 300
done
[ $failures -eq 0 ] && echo "all ways out ended cleanly"
exit $failures
