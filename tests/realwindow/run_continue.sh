#!/bin/sh
# A game continued on the real window under Xvfb: a seeded game is played, left with Esc, the
# game started again offers it, Y continues it, it is played to its end and given up, and
# checking its one replay gives the level and score the hall of fame recorded for it.
# usage: run_continue.sh SKRANDEL GAMES_DIR WORK_DIR
game=$1
games=$2
work=$3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/realwindow/xvfb_session.sh
. "$here/xvfb_session.sh"
# shellcheck source=tests/realwindow/replay_keys.sh
. "$here/replay_keys.sh"
command -v xdotool >/dev/null 2>&1 || exit 77
rm -rf "$work"
start_xvfb "$work" || exit $?
trap stop_xvfb EXIT

dir="$work/player"
mkdir -p "$dir"

# press WAY KEY...: each key once the game has taken in the one before and waits again.
press() {
  press_way=$1
  shift
  for press_key in "$@"; do
    pressed=$((pressed + 1))
    xdotool key --window "$window" "$press_key"
    wait_idle_after "$trace" key $pressed ||
      { fail "$press_way: the game did not take in the key $press_key"; return 1; }
  done
}

# start_copy WAY [OPTION...]: the game in $dir with a fresh trace; sets pid, window, trace.
start_copy() {
  trace="$dir/$1.log"
  pressed=0
  way=$1
  shift
  wait_until no_window_named Skrandel || fail "$way: the last copy's window stays"
  (cd "$dir" && CDTMP="$dir" SDL_AUDIODRIVER=dummy SKRANDEL_TIMING_LOG="$trace" \
    exec "$game" "$@") >"$dir/out" 2>&1 &
  pid=$!
  window=$(window_of_title Skrandel) || fail "$way: no window"
  wait_idle_after "$trace" key 0 || fail "$way: the game did not come to wait for a key"
}

replay_named() { [ -n "$(find "$dir/replays" -name "$1" 2>/dev/null)" ]; }
hof_score() { od -An -j43 -N4 -td4 "$dir/skran.hof" 2>/dev/null | tr -d ' '; }
hof_level() { od -An -j47 -N2 -td2 "$dir/skran.hof" 2>/dev/null | tr -d ' '; }
hof_entered() { [ "$(hof_score)" != "" ] && [ "$(hof_score)" != 0 ]; }

# The commands of the recorded game of this seed, as keys: half of them before the Esc.
keys=$(keys_of "$games/chosen-seed.skr" | grep -vx Escape | tr '\n' ' ')
# shellcheck disable=SC2086
set -- $keys
half=$(($# / 2))
before=""
after=""
i=0
for key in "$@"; do
  i=$((i + 1))
  if [ $i -le $half ]; then before="$before $key"; else after="$after $key"; fi
done

start_copy played --seed 4321
# shellcheck disable=SC2086
press played $before
xdotool key --window "$window" Escape
expect_clean_end played $pid "$dir" 300
replay_named "*_unfinished.skr" || fail "played: the left game's replay is not unfinished"
left=$(find "$dir/replays" -name "*_unfinished.skr" | head -n 1)
left_figures=$("$game" --check-replay "$left") || fail "played: the left game does not check"
echo "left: $left_figures"

# Started again without the seed: the game's own is in its file.
start_copy continued
import -window "$window" "$work/offer.png" 2>/dev/null
# shellcheck disable=SC2086
press continued y $after n
wait_until hof_entered || fail "continued: no entry in the hall of fame"
press continued Return x
xdotool key --window "$window" Escape
expect_clean_end continued $pid "$dir" 300
! replay_named "*_unfinished.skr" || fail "continued: a game is still unfinished"
# Its name before the random part, which the finished name draws anew.
stamp=$(basename "$left" _unfinished.skr)
stamp=${stamp%-*}
replay=$(find "$dir/replays" -name "${stamp}-*_L*_S*.skr" ! -name "*_unsaved.skr" | head -n 1)
[ -n "$replay" ] || fail "continued: the game's replay was not finished under its name"
checked=$("$game" --check-replay "$replay")
recorded="level $(hof_level) score $(hof_score)"
case $checked in
  "$recorded turns "*) echo "continued: the one replay gives the table's $recorded ($checked)" ;;
  *) fail "continued: the replay gives '$checked', the table '$recorded'" ;;
esac

[ $failures -eq 0 ] && echo "a game continued on the real window: all well"
exit $failures
