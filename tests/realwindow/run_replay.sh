#!/bin/sh
# Replays on the real window under Xvfb: a game played with --seed is recorded, and checking
# its replay gives the level and score the hall of fame recorded for it; then --replay shows a
# recorded game, pauses on Space, steps on the right arrow and ends on Esc without touching the
# hall of fame. A game caught and then ended by SIGTERM while the capture shows is counted.
# usage: run_replay.sh SKRANDEL GAMES_DIR WORK_DIR
game=$1
games=$2
work=$3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/realwindow/xvfb_session.sh
. "$here/xvfb_session.sh"
# shellcheck source=tests/realwindow/replay_keys.sh
. "$here/replay_keys.sh"
command -v xdotool >/dev/null 2>&1 || exit 77
command -v import >/dev/null 2>&1 || exit 77
rm -rf "$work"
start_xvfb "$work" || exit $?
trap stop_xvfb EXIT

# press WAY KEY...: presses the keys in the window one by one, each once the game has taken in
# the one before and waits for the player again (a key that comes during a turn is dropped).
press() {
  press_way=$1
  shift
  for press_key in "$@"; do
    case $press_key in
      [A-Z]) pressed=$((pressed + 2)) ;;  # Shift too
      *) pressed=$((pressed + 1)) ;;
    esac
    xdotool key --window "$window" "$press_key"
    wait_idle_after "$trace" key $pressed ||
      { fail "$press_way: the game did not take in the key $press_key"; return 1; }
  done
}

# count_in_trace EVENT: how many EVENT lines the trace holds.
count_in_trace() { awk -v event="$1" '$2 == event { n++ } END { print n + 0 }' "$trace"; }
# presents_at_least COUNT: the trace holds COUNT presents or more.
presents_at_least() { [ "$(count_in_trace present)" -ge "$1" ]; }
# spaces_at_least COUNT: the trace holds COUNT presses of the space bar or more.
spaces_at_least() { [ "$(awk '$2 == "key" && $3 == 32 { n++ } END { print n + 0 }' "$trace")" -ge "$1" ]; }
# paused_after COUNT: the trace holds COUNT presses of the space bar or more, and after the last
# key the playback waits for one.
paused_after() {
  awk -v count="$1" '$2 == "key" { idle = 0; if ($3 == 32) n++ } $2 == "idle" { idle = 1 }
    END { exit !(n >= count && idle) }' "$trace"
}
# pause: presses the space bar until the playback is paused. One pressed while the game starts
# is dropped, so it is pressed again when no pause follows soon; one too many goes on again,
# and the next pauses. Sets spaces to the presses.
pause() {
  spaces=0
  while [ $spaces -lt 10 ]; do
    xdotool key --window "$window" space
    spaces=$((spaces + 1))
    tries=0
    until paused_after $spaces; do
      tries=$((tries + 1))
      [ $tries -gt 30 ] && [ $spaces -lt 10 ] && continue 2
      [ $tries -gt 300 ] && return 1
      sleep 0.1
    done
    return 0
  done
}

# replay_named FOLDER PATTERN: a replay whose name matches is in FOLDER/replays.
replay_named() { [ -n "$(find "$1/replays" -name "$2" 2>/dev/null)" ]; }

hof_score() { od -An -j43 -N4 -td4 "$1/skran.hof" 2>/dev/null | tr -d ' '; }
hof_level() { od -An -j47 -N2 -td2 "$1/skran.hof" 2>/dev/null | tr -d ' '; }
hof_entered() { [ "$(hof_score "$1")" != "" ] && [ "$(hof_score "$1")" != 0 ]; }

# --- a seeded game, its replay checked against the hall of fame ----------------------------
dir="$work/seeded"
mkdir -p "$dir"
trace="$dir/timing.log"
pressed=0
(cd "$dir" && CDTMP="$dir" SDL_AUDIODRIVER=dummy SKRANDEL_TIMING_LOG="$trace" \
  exec "$game" --seed 4321) >"$dir/out" 2>&1 &
pid=$!
window=$(window_of_title Skrandel) || fail "seeded: no window"
wait_idle_after "$trace" key 0 || fail "seeded: the game did not come to wait for a key"
# The file is made when the game first waits for a command.
wait_until replay_named "$dir" "*_unfinished.skr" || fail "seeded: no replay begun"
# The recorded game of this seed, given up where it was left.
keys=$(keys_of "$games/chosen-seed.skr" | grep -vx Escape | tr '\n' ' ')
# shellcheck disable=SC2086
press seeded $keys n
wait_until replay_named "$dir" "*_S*.skr" || fail "seeded: the replay was not finished"
# This game's: the one begun next, left at once, is finished when the game ends.
replay=$(find "$dir/replays" -name "*_S*.skr" | head -n 1)
press seeded Escape S e e d Return
wait_until hof_entered "$dir" || fail "seeded: no entry in the hall of fame"
press seeded x
xdotool key --window "$window" Escape
expect_clean_end seeded $pid "$dir" 300
checked=$("$game" --check-replay "$replay")
recorded="level $(hof_level "$dir") score $(hof_score "$dir")"
case $checked in
  "$recorded turns "*) echo "seeded: the replay gives the table's $recorded" ;;
  *) fail "seeded: the replay gives '$checked', the table '$recorded'" ;;
esac

# --- caught, then SIGTERM while the capture shows ---------------------------------------------
# The same seed's game played on without giving up: eight stays more and a Grindle catches the
# player at level 2 with 300 points. The game is over once the capture happened, whatever ends
# the program next: counted and ranked, its replay finished as over.
hof_games() { od -An -j35 -N4 -td4 "$1/skran.hof" 2>/dev/null | tr -d ' '; }
dir="$work/caught"
mkdir -p "$dir"
trace="$dir/timing.log"
pressed=0
wait_until no_window_named Skrandel || fail "caught: the seeded copy's window stays"
(cd "$dir" && CDTMP="$dir" SDL_AUDIODRIVER=dummy SKRANDEL_TIMING_LOG="$trace" \
  exec "$game" --seed 4321) >"$dir/out" 2>&1 &
pid=$!
window=$(window_of_title Skrandel) || fail "caught: no window"
wait_idle_after "$trace" key 0 || fail "caught: the game did not come to wait for a key"
keys=$(keys_of "$games/chosen-seed.skr" | grep -vx Escape | tr '\n' ' ')
# shellcheck disable=SC2086
press caught $keys 5 5 5 5 5 5 5 5
kill -0 $pid 2>/dev/null || fail "caught: the game ended before it was asked to"
kill -s TERM $pid
expect_clean_end caught $pid "$dir" 300
replay=$(find "$dir/replays" -name "*_S*.skr" | head -n 1)
case $replay in
  *_L2_S300.skr) ;;
  *) fail "caught: the replay is '$replay', not one of level 2 with 300 points" ;;
esac
checked=$("$game" --check-replay "$replay" 2>&1)
[ "$checked" = "level 2 score 300 turns 68" ] || fail "caught: the replay checks as '$checked'"
[ "$(hof_games "$dir")" = 1 ] || fail "caught: the table counts $(hof_games "$dir") games, not 1"
[ "$(hof_score "$dir") $(hof_level "$dir")" = "300 2" ] ||
  fail "caught: the best entry is $(hof_score "$dir") points at level $(hof_level "$dir")"

# --- the playback window ---------------------------------------------------------------------
board_shot() { import -window "$window" -crop 440x420+28+28 +repage "$1" 2>/dev/null; }
differs() {
  board_shot "$work/now.png"
  [ "$(compare -metric AE "$1" "$work/now.png" null: 2>&1)" != 0 ]
}

dir="$work/playback"
mkdir -p "$dir"
trace="$dir/timing.log"
(cd "$dir" && CDTMP="$dir" SDL_AUDIODRIVER=dummy SKRANDEL_TIMING_LOG="$trace" \
  exec "$game" --replay "$games/grindles-100.skr") >"$dir/out" 2>&1 &
pid=$!
# The window's title says it is a replay, of which file, its turn and its length.
length=$(awk '$1 == "grindles-100.skr" { print $7 }' "$games/games.txt")
title_pattern="Skrandel - replay grindles-100\\.skr, turn [0-9]* of $length"
window=$(window_of_title "$title_pattern") || fail "playback: no window titled as a replay"
turn_shown() { xdotool getwindowname "$window" | sed -n 's/.*, turn \([0-9]*\) of .*/\1/p'; }
# The board drawn, then changed by a command: the playback is under way (keys typed during the
# start-up's drawing would be emptied away with the rest).
for stage in drawn played; do
  board_shot "$work/$stage.png"
  wait_until differs "$work/$stage.png" || fail "playback: the board was never $stage"
done
# Paused once the playback waits for a key; the backdrop's drift goes on, and five of its
# frames (about a second) show no change on the board.
pause || fail "playback: the pause was not taken in"
board_shot "$work/paused.png"
wait_until presents_at_least $(($(count_in_trace present) + 5)) ||
  fail "playback: nothing shown while paused"
! differs "$work/paused.png" || fail "playback: the board moves while paused"
paused_turn=$(turn_shown)
xdotool key --window "$window" Right
wait_until differs "$work/paused.png" || fail "playback: the right arrow did not step"
stepped_to() { [ "$(turn_shown)" = "$1" ]; }
wait_until stepped_to $((paused_turn + 1)) ||
  fail "playback: the title shows turn $(turn_shown) after $paused_turn and a step"
# Faster, and on again: still running once the keys are in and a few frames went by.
xdotool key --window "$window" plus plus plus space
wait_until spaces_at_least $((spaces + 1)) || fail "playback: the keys to go on were not taken in"
wait_until presents_at_least $(($(count_in_trace present) + 3)) ||
  fail "playback: nothing shown after going on"
kill -0 $pid 2>/dev/null || fail "playback: ended by itself"
xdotool key --window "$window" Escape
wait_until ended $pid || { fail "playback: Esc did not end it"; kill -9 $pid; }
wait $pid || fail "playback: exit status $?"
[ ! -e "$dir/skran.hof" ] || fail "playback: the hall of fame was touched"
[ ! -e "$dir/replays" ] || fail "playback: a replay was recorded"
[ ! -s "$dir/out" ] || { echo "playback printed:"; cat "$dir/out"; }

[ $failures -eq 0 ] && echo "replays on the real window: all well"
exit $failures
