#!/bin/sh
# Replays on the real window under Xvfb: a game played with --seed is recorded, and checking
# its replay gives the level and score the hall of fame recorded for it; then --replay shows a
# recorded game, pauses on Space, steps on the right arrow and ends on Esc without touching the
# hall of fame.
# usage: run_replay.sh SKRANDEL GAMES_DIR WORK_DIR
game=$1
games=$2
work=$3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/realwindow/xvfb_session.sh
. "$here/xvfb_session.sh"
command -v xdotool >/dev/null 2>&1 || exit 77
command -v import >/dev/null 2>&1 || exit 77
rm -rf "$work"
start_xvfb "$work" || exit $?
trap stop_xvfb EXIT

# until_true TENTHS COMMAND...: runs the command every tenth of a second until it succeeds.
until_true() {
  tries=$1
  shift
  while ! "$@"; do
    tries=$((tries - 1))
    [ $tries -gt 0 ] || return 1
    sleep 0.1
  done
}

# replay_named FOLDER PATTERN: a replay whose name matches is in FOLDER/replays.
replay_named() { [ -n "$(find "$1/replays" -name "$2" 2>/dev/null)" ]; }

# The keys of a recording's commands (the counts of draws between them are skipped).
keys_of() {
  size=$(stat -c %s "$1")
  od -An -v -tu1 -j18 -N$((size - 35)) "$1" | tr -s ' ' '\n' | while read -r byte; do
    case $byte in
      0) echo Escape ;; 1) echo n ;; 2) echo l ;; 3) echo o ;; 4) echo s ;; 5) echo t ;;
      6) echo 7 ;; 7) echo 8 ;; 8) echo 9 ;; 9) echo 4 ;; 10) echo 5 ;; 11) echo 6 ;;
      12) echo 1 ;; 13) echo 2 ;; 14) echo 3 ;;
    esac
  done
}

hof_score() { od -An -j43 -N4 -td4 "$1/skran.hof" 2>/dev/null | tr -d ' '; }
hof_level() { od -An -j47 -N2 -td2 "$1/skran.hof" 2>/dev/null | tr -d ' '; }
hof_entered() { [ "$(hof_score "$1")" != "" ] && [ "$(hof_score "$1")" != 0 ]; }

# --- a seeded game, its replay checked against the hall of fame ----------------------------
dir="$work/seeded"
mkdir -p "$dir"
(cd "$dir" && CDTMP="$dir" SDL_AUDIODRIVER=dummy exec "$game" --seed 4321) >"$dir/out" 2>&1 &
pid=$!
window=$(window_of_title Skrandel) || fail "seeded: no window"
# The file is made when the game first waits for a command.
until_true 200 replay_named "$dir" "*_unfinished.skr" || fail "seeded: no replay begun"
# The recorded game of this seed, given up where it was left.
keys=$(keys_of "$games/chosen-seed.skr" | grep -vx Escape | tr '\n' ' ')
# shellcheck disable=SC2086
xdotool key --window "$window" --delay 400 $keys n
until_true 200 replay_named "$dir" "*_S*.skr" || fail "seeded: the replay was not finished"
for attempt in 1 2 3 4 5; do
  xdotool key --window "$window" --delay 100 Escape S e e d Return
  until_true 30 hof_entered "$dir" && break
  : "$attempt"
done
xdotool key --window "$window" --delay 300 x Escape
expect_clean_end seeded $pid "$dir" 100
# The seeded game ended first: the one after it was given up at once.
replay=$(find "$dir/replays" -name "*_S*.skr" | sort | head -n 1)
checked=$("$game" --check-replay "$replay")
recorded="level $(hof_level "$dir") score $(hof_score "$dir")"
case $checked in
  "$recorded turns "*) echo "seeded: the replay gives the table's $recorded" ;;
  *) fail "seeded: the replay gives '$checked', the table '$recorded'" ;;
esac

# --- the playback window ---------------------------------------------------------------------
board_shot() { import -window "$window" -crop 440x420+28+28 +repage "$1" 2>/dev/null; }
differs() {
  board_shot "$work/now.png"
  [ "$(compare -metric AE "$1" "$work/now.png" null: 2>&1)" != 0 ]
}

dir="$work/playback"
mkdir -p "$dir"
(cd "$dir" && CDTMP="$dir" SDL_AUDIODRIVER=dummy exec "$game" --replay "$games/grindles-100.skr") \
  >"$dir/out" 2>&1 &
pid=$!
window=$(window_of_title Skrandel) || fail "playback: no window"
# The board drawn, then changed by a command: the playback is under way (keys typed during the
# start-up's drawing would be emptied away with the rest).
for stage in drawn played; do
  board_shot "$work/$stage.png"
  until_true 200 differs "$work/$stage.png" || fail "playback: the board was never $stage"
done
xdotool key --window "$window" space
# Paused, the board settles (a turn under way when the key came finishes first): a second
# with no change. Playing, it changes every 0.3 s.
settled() {
  board_shot "$work/paused.png"
  sleep 1
  ! differs "$work/paused.png"
}
until_true 10 settled || fail "playback: the board moves while paused"
xdotool key --window "$window" Right
until_true 50 differs "$work/paused.png" || fail "playback: the right arrow did not step"
xdotool key --window "$window" plus plus plus space
sleep 0.5
kill -0 $pid 2>/dev/null || fail "playback: ended by itself"
xdotool key --window "$window" Escape
i=0
while kill -0 $pid 2>/dev/null && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
kill -0 $pid 2>/dev/null && { fail "playback: Esc did not end it"; kill -9 $pid; }
wait $pid || fail "playback: exit status $?"
[ ! -e "$dir/skran.hof" ] || fail "playback: the hall of fame was touched"
[ ! -e "$dir/replays" ] || fail "playback: a replay was recorded"
[ ! -s "$dir/out" ] || { echo "playback printed:"; cat "$dir/out"; }

[ $failures -eq 0 ] && echo "replays on the real window: all well"
exit $failures
