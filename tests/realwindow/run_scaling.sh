#!/bin/sh
# The picture in windows of several sizes on a 4K screen under Xvfb: where the probe's
# rectangle lands (its pure colour, the edges between multiples being blends), the minimum
# window, full screen and back, and clicks at a scale between whole multiples.
# Exit 77 (skipped) when Xvfb is not installed. Usage: run_scaling.sh PROBE WORK_DIR
set -u
probe=$1
work=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/realwindow/xvfb_session.sh
. "$here/xvfb_session.sh"

# SDL's silent driver: a machine without a sound card would add a line to stderr.
export SDL_AUDIODRIVER=dummy
rm -rf "$work"
session_or_skip "$work" 3840x2160
need_tools xdotool import convert

report="$work/received.txt"
trace="$work/timing.log"
export SKRANDEL_TIMING_LOG="$trace"
probe_start "$probe" "$report" "$work/probe.log" - || { cat "$work/probe.log" "$report" >&2; exit 1; }
xdotool windowfocus --sync "$window"

# geometry: the window's "X Y WIDTH HEIGHT" on the screen.
geometry() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  echo "$X $Y $WIDTH $HEIGHT"
}

# rectangle NAME: "X Y WIDTH HEIGHT" of the rectangle's pure colour, relative to the window.
rectangle() {
  # shellcheck disable=SC2046  # four numbers, split on purpose
  set -- $(geometry)
  import -window root "$work/$name.png"
  convert "$work/$name.png" -crop "${3}x${4}+${1}+${2}" +repage -fill black \
    +opaque "rgb(255,130,0)" -format "%@" info: | tr 'x+' '  ' |
    awk '{ print $3, $4, $1, $2 }'
}

# rectangle_at "X Y WIDTH HEIGHT": the rectangle is there now; sets got.
rectangle_at() {
  got=$(rectangle)
  [ "$got" = "$1" ]
}

# expect NAME "X Y WIDTH HEIGHT": the rectangle as the fit places it, once the window shows it.
expect() {
  name=$1
  wait_until rectangle_at "$2" || fail "$name: rectangle at $got, expected $2"
}

# sized "WIDTH HEIGHT", placed "X Y WIDTH HEIGHT": the window is so now.
sized() { [ "$(geometry | cut -d' ' -f3,4)" = "$1" ]; }
placed() { [ "$(geometry)" = "$1" ]; }

# click X Y: a left click at the window's X Y, then waits until the probe has taken it in.
clicks=0
click() {
  clicks=$((clicks + 1))
  xdotool mousemove --window "$window" "$1" "$2" click 1
  wait_idle_after "$trace" click $clicks || fail "the probe did not take in the click at $1 $2"
}

# 4x on the 4K screen: (100, 100)-(199, 149) at 4x.
wait_until sized "2560 1920" || fail "first window $(geometry), expected 4x"
expect four-times "400 400 400 200"

# 1000 x 900: 1.5625x, 750 high, 75 pixels below the top. Pure from 156.25 up to 312.5.
xdotool windowsize "$window" 1000 900
expect between "157 232 155 77"
# The centre of picture pixel (150, 120) lies at (235.2, 75 + 188.3).
click 235 263

# Smaller than the minimum: the window comes back to 640 x 480.
xdotool windowsize "$window" 400 300
wait_until sized "640 480" || fail "minimum size: $(geometry)"
expect minimum "100 100 100 50"
windowed=$(geometry)

# Full screen: 4.5x, 2880 x 2160 with 480 pixels each side; back to the same window.
xdotool key F11
wait_until placed "0 0 3840 2160" || fail "full screen: window at $(geometry)"
expect full-screen "930 450 450 225"
# Picture pixel (300, 200): its centre at 480 + 300.5 * 4.5, 200.5 * 4.5.
click 1832 902
xdotool key alt+Return
wait_until placed "$windowed" || fail "back from full screen: $(geometry), expected $windowed"
expect windowed-again "100 100 100 50"

probe_end
printf 'audio 48000\nready\nclick 150 120\nclick 300 200\nkey 27 0\naudio ran\nend\n' |
  diff -u - "$report" >&2 || fail "clicks differ (- expected, + received)"

# The command line's window options: a scale, one too large for the screen, full screen.
# run_with NAME OPTIONS...: starts the probe with them and focuses its window.
run_with() {
  name=$1
  shift
  report="$work/$name.txt"
  probe_start "$probe" "$report" "$work/$name.log" "$work/$name.err" "$@" ||
    { fail "$name: probe or its window did not come"; return 1; }
  xdotool windowfocus --sync "$window"
}
if run_with scale-two scale=2; then
  wait_until sized "1280 960" || fail "scale 2: window $(geometry)"
  probe_end
  [ -s "$work/scale-two.err" ] && fail "scale 2: $(cat "$work/scale-two.err")"
fi
if run_with scale-nine scale=9; then
  wait_until sized "2560 1920" || fail "scale 9: window $(geometry)"
  probe_end
  grep -qx 'skrandel: a window at 9x does not fit the screen: it opens at 4x' \
    "$work/scale-nine.err" || fail "scale 9: $(cat "$work/scale-nine.err")"
fi
if run_with full-start full; then
  wait_until placed "0 0 3840 2160" || fail "full screen from the start: $(geometry)"
  expect full-start "930 450 450 225"
  xdotool key F11
  wait_until sized "2560 1920" || fail "out of full screen: $(geometry)"
  probe_end
fi

[ $failures -eq 0 ] || exit 1
echo "scaling: all checks passed"
