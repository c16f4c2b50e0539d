#!/bin/sh
# Starts the probe's real SDL window under Xvfb, types and clicks with xdotool, and checks what
# the probe received and what the screen shows. Exit 77 (skipped) when Xvfb is not installed.
# Usage: run_probe.sh PROBE WORK_DIR
set -u
probe=$1
work=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/realwindow/xvfb_session.sh
. "$here/xvfb_session.sh"

rm -rf "$work"
session_or_skip "$work"
need_tools xdotool xmodmap import convert

# pixel X Y: the colour of a screen pixel as "(r,g,b)".
pixel() {
  import -window root "$work/shot.png" &&
    convert "$work/shot.png" -format "%[pixel:p{$1,$2}]" info: | sed 's/^[a-z]*//'
}

# --- keys, clicks, pixels ------------------------------------------------------------------
report="$work/received.txt"
trace="$work/timing.log"
export SKRANDEL_TIMING_LOG="$trace"
probe_start "$probe" "$report" "$work/probe.log" - || { cat "$work/probe.log" "$report" >&2; exit 1; }
xdotool mousemove --window "$window" 320 240
xdotool windowfocus --sync "$window"

# Xvfb starts with Num Lock off. Keypad keys go by keycode (80 is keypad 8, 84 keypad 5):
# xdotool would press Num Lock by itself to reach a keypad keysym.
# One key at a time, as a person types: the probe reads the Shift flags when it reads a key.
# key PRESSES XDOTOOL_ARGS...: sends what presses PRESSES keys (modifiers count), then waits
# until the probe has taken them in.
keys=0
key() {
  keys=$((keys + $1))
  shift
  xdotool "$@"
  wait_idle_after "$trace" key $keys || fail "the probe did not take in: $*"
}
key 1 key 80   # Up
key 1 key 84   # keypad 5 without Num Lock: nothing
key 1 key Num_Lock
key 1 key 80   # '8', once
key 1 key 84   # '5'
# Shift stays down until the probe has read the key with it.
key 1 keydown Shift_L
key 1 key a   # 'A' with left Shift
xdotool keyup Shift_L
key 1 keydown Shift_L
key 1 key 80  # Shift inverts Num Lock: Up
xdotool keyup Shift_L
key 1 key Num_Lock
key 2 key alt+e   # left Alt with a letter: nothing
for k in ctrl+End ctrl+Home ctrl+a Return ctrl+Return BackSpace ctrl+BackSpace Delete Insert; do
  key "$(echo "$k" | awk -F+ '{ print NF }')" key "$k"
done
# A character the keyboard lacks, bound to a spare key until the probe has reported it: SDL
# looks the binding up when it learns of the change, which may be after the key went by. SDL
# gives such a key as text alone, which the trace does not show.
spare=$(xmodmap -pke | awk '$3 == "=" && NF == 3 { spare = $2 } END { print spare }')
xmodmap -e "keycode $spare = adiaeresis"
reported=$(wc -l <"$report")
xdotool key adiaeresis
# has_lines FILE COUNT: FILE has COUNT lines or more.
has_lines() { [ "$(wc -l <"$1")" -ge "$2" ]; }
wait_until has_lines "$report" $((reported + 1)) || fail "the probe did not report the key ä"
xmodmap -e "keycode $spare ="
clicks=0
# click X Y: a left click at the window's X Y, then waits until the probe has taken it in.
click() {
  clicks=$((clicks + 1))
  xdotool mousemove --window "$window" "$1" "$2" click 1
  wait_idle_after "$trace" click $clicks || fail "the probe did not take in the click at $1 $2"
}
click 150 120

# Geometry: the window is 640 x 480 at scale 1, centred on the 1024 x 768 screen.
eval "$(xdotool getwindowgeometry --shell "$window")"
left=$X
top=$Y
# shows X Y COLOUR: the screen's pixel there has that colour.
shows() { [ "$(pixel "$1" "$2")" = "$3" ]; }
wait_until shows $((left + 100)) $((top + 100)) "(255,130,0)"
[ "$(pixel $((left + 100)) $((top + 100)))" = "(255,130,0)" ] || fail "rectangle's corner not shown"
[ "$(pixel $((left + 199)) $((top + 149)))" = "(255,130,0)" ] || fail "rectangle's far corner not shown"
[ "$(pixel $((left + 200)) $((top + 150)))" = "(0,0,0)" ] || fail "outside the rectangle not black"

# Bigger: scale 2, letterboxed by 5 pixels left and right, 10 above and below.
xdotool windowsize "$window" 1290 980
# scaled: both corners of the rectangle show where scale 2 puts them.
scaled() {
  shows $((left + 5 + 200)) $((top + 10 + 200)) "(255,130,0)" &&
    shows $((left + 5 + 399)) $((top + 10 + 299)) "(255,130,0)"
}
wait_until scaled
[ "$(pixel $((left + 5 + 200)) $((top + 10 + 200)))" = "(255,130,0)" ] || fail "scaled corner"
[ "$(pixel $((left + 5 + 399)) $((top + 10 + 299)))" = "(255,130,0)" ] || fail "scaled far corner"
[ "$(pixel $((left + 5 + 400)) $((top + 10 + 300)))" = "(0,0,0)" ] || fail "scaled outside"
[ "$(pixel $((left + 2)) $((top + 200)))" = "(0,0,0)" ] || fail "letterbox not black"
click 2 3   # on the letterbox: clamped to (0, 0)
click 305 250   # (150, 120) at scale 2
# Full screen and back gives no key code. (Without a window manager the window does not
# change, and SDL's idea of its size goes wrong for the mouse, so this comes last.)
key 6 key F11 F11 alt+Return alt+Return
probe_end || fail "probe's exit status"

cat >"$work/expected.txt" <<'LINES'
audio 48000
ready
key 18432 0
key 56 0
key 53 0
key 65 2
key 18432 2
key 29952 0
key 30464 0
key 1 0
key 13 0
key 10 0
key 8 0
key 127 0
key 21248 0
key 20992 0
key 132 0
click 150 120
click 0 0
click 150 120
key 27 0
audio ran
end
LINES
if ! diff -u "$work/expected.txt" "$report"; then
  fail "received codes and clicks differ (- expected, + received)"
fi

# --- a quit request from a signal ------------------------------------------------------------
for signal in TERM INT; do
  report="$work/signal-$signal.txt"
  "$probe" "$report" >"$work/probe-$signal.log" 2>&1 &
  probe_pid=$!
  wait_for_line "$report" ready || { fail "probe for SIG$signal did not start"; continue; }
  kill -$signal $probe_pid
  wait $probe_pid
  status=$?
  [ $status -eq 0 ] || fail "SIG$signal: exit status $status"
  printf 'audio 48000\nready\nquit\naudio ran\nend\n' | diff -u - "$report" >&2 || fail "SIG$signal: not a quit request"
done

# --- no display at all: the display selection fails ---------------------------------------
report="$work/no-display.txt"
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 "$probe" "$report" >"$work/probe-none.log" 2>&1
status=$?
[ $status -eq 1 ] || fail "without a display: exit status $status"
printf 'no display\n' | diff -u - "$report" >&2 || fail "without a display: report"

[ $failures -eq 0 ] || exit 1
echo "real window: all checks passed"
