#!/bin/sh
# The real game with sound on, through SDL's file output into a sink that can stop reading
# (sound_sink): stopped, it holds the sound device's thread, so that closing the idle device
# lasts until the sink goes on, as with a sound server that answers late. Round after round
# the Best card's tune ends, the game starts to close the device, and while the close is held
# the card's closing key, the board's whole blink and two more keys must all be taken in.
# Every other round the card is then opened and closed again: its tune, cued while the old
# device still closes, must not hold the game, and must play once the close is over.
# Keys typed while a card closes and the board blinks are dropped by the game (it empties the
# keyboard once the card's command is done), so each key here waits until the game waits.
# Exit 77 (skipped) without Xvfb or xdotool. Usage: run_sound_rest.sh GAME SOUND_SINK WORK_DIR
set -u
game=$1
sink=$2
work=$3
rounds=16
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/realwindow/xvfb_session.sh
. "$here/xvfb_session.sh"
command -v xdotool >/dev/null 2>&1 || exit 77

# Beside the keys, the trace tells the sound device's rest: "drained" once the game sees that
# nothing is left to play, "rest" as it starts to close the device 0.5 s later, "rested" once
# the device is closed.

# count_events TRACE EVENT: prints how many EVENT lines the trace holds.
count_events() { awk -v event="$2" '$2 == event { n++ } END { print n + 0 }' "$1"; }

# more_events TRACE EVENT COUNT: the trace holds more than COUNT EVENT lines.
more_events() { [ "$(count_events "$1" "$2")" -gt "$3" ]; }

# last_frame TRACE: the hash of the picture last shown (colours aside).
last_frame() { awk '$2 == "frame" { f = $3 } END { print f }' "$1"; }

# changes_since_key TRACE N: prints how many times the picture changed after the Nth key.
changes_since_key() {
  awk -v n="$2" '$2 == "key" { k++ } $2 == "frame" { if (k >= n && $3 != f) c++; f = $3 }
    END { print c + 0 }' "$1"
}

# press KEY WHAT: types KEY, waits until the game waits again and checks that the key changed
# the picture (a key the game dropped would not).
keys=0
press() {
  before=$(last_frame "$trace")
  xdotool key --window "$window" "$1"
  keys=$((keys + 1))
  wait_idle_after "$trace" key $keys || { fail "$2: the game did not come to wait again"; return 1; }
  [ "$(last_frame "$trace")" != "$before" ] || { fail "$2: the key was dropped"; return 1; }
}

sink_pid=""
game_pid=""
end_all() {
  if [ -n "$sink_pid" ]; then
    kill -CONT "$sink_pid" 2>/dev/null
    kill "$sink_pid" 2>/dev/null
  fi
  [ -z "$game_pid" ] || kill -9 "$game_pid" 2>/dev/null
  stop_xvfb
}

rm -rf "$work"
mkdir -p "$work"
session_or_skip "$work"
trap end_all EXIT
pipe="$work/sound"
mkfifo "$pipe" || exit 1
"$sink" "$pipe" "$work/sink.ready" >"$work/sink.out" &
sink_pid=$!
wait_for_line "$work/sink.ready" ready || { echo "the sink did not start" >&2; exit 1; }

trace="$work/timing.log"
# The device writes a buffer every 2 ms instead of every 21: the tunes play ten times as fast.
(cd "$work" && CDTMP="$work" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$pipe" \
  SDL_DISKAUDIODELAY=2 SKRANDEL_TIMING_LOG="$trace" exec "$game") >"$work/out" 2>&1 &
game_pid=$!
window=$(window_of_title Skrandel) || { echo "no window" >&2; exit 1; }
wait_idle_after "$trace" key 0 || { echo "the game did not come to wait for a key" >&2; exit 1; }

held=0
cued=0  # held rounds in which a tune was cued during the close
late=0  # rounds whose close was over before the sink stopped: played again
round=0
while [ $held -lt $rounds ] && [ $failures -eq 0 ]; do
  round=$((round + 1))
  drained=$(count_events "$trace" drained)
  rests=$(count_events "$trace" rest)
  rested=$(count_events "$trace" rested)
  press b "the Best card" || break
  wait_until more_events "$trace" drained "$drained" || { fail "the card's tune did not end"; break; }
  kill -STOP $sink_pid
  wait_until more_events "$trace" rest "$rests" || { fail "the idle device was not closed"; break; }
  press x "the card's close" || break
  closing_key=$keys
  [ "$(changes_since_key "$trace" $closing_key)" -ge 6 ] ||
    fail "the board was not cleared and blinked three times"
  press q "Quiet" || break
  press q "Quiet off" || break
  cue=$((round % 2))
  if [ $cue -eq 1 ]; then
    drained=$(count_events "$trace" drained)
    press b "the Best card opened while the device closes" || break
    press x "the card closed while the device closes" || break
    [ "$(changes_since_key "$trace" $keys)" -ge 6 ] ||
      fail "the board did not blink while the device closes"
  fi
  if more_events "$trace" rested "$rested"; then
    late=$((late + 1))
    [ $late -le $rounds ] || { fail "the sink stopped too late $late times"; break; }
  else
    held=$((held + 1))
    cued=$((cued + cue))
  fi
  kill -CONT $sink_pid
  wait_until more_events "$trace" rested "$rested" || { fail "the device did not close"; break; }
  if [ $cue -eq 1 ]; then
    # Only a device that plays drains the tune: "drained" comes from inside its rendering.
    wait_until more_events "$trace" drained "$drained" ||
      { fail "the tune cued while the device closed did not play"; break; }
    wait_until more_events "$trace" rested $((rested + 1)) ||
      { fail "the device opened for that tune did not rest again"; break; }
  fi
done
kill -CONT $sink_pid

if [ $failures -eq 0 ]; then
  xdotool key --window "$window" Escape
  expect_clean_end "Esc" $game_pid "$work" 300
  game_pid=""
  kill $sink_pid
  wait $sink_pid
  sink_pid=""
  sound_bytes=$(cat "$work/sink.out")
  [ "${sound_bytes:-0}" -gt 0 ] || fail "the device wrote nothing but silence"
fi
[ $failures -eq 0 ] || exit 1
echo "$held rounds, $keys keys: every key and the whole blink taken in while the device" \
  "closed, $cued tunes cued meanwhile played after it ($late rounds played again: the sink" \
  "stopped after the close)"
