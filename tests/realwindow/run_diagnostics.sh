#!/bin/sh
# What the game tells on the terminal when it lacks a sound device or a display: one line of
# its own each time, and nothing from the libraries beneath it.
# Exit 77 (skipped) when Xvfb is not installed. Usage: run_diagnostics.sh GAME WORK_DIR
set -u
game=$1
work=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/realwindow/xvfb_session.sh
. "$here/xvfb_session.sh"

rm -rf "$work"
mkdir -p "$work"

# No display at all: SDL's fallbacks that show nothing do not count.
(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER CDTMP="$work" \
  "$game" >"$work/none.out" 2>"$work/none.err")
status=$?
[ $status -eq 1 ] || fail "without a display: exit status $status"
[ "$(wc -l <"$work/none.err")" -eq 1 ] || fail "without a display, stderr: $(cat "$work/none.err")"
grep -q '^skrandel: cannot open the window: ' "$work/none.err" || fail "without a display: $(cat "$work/none.err")"

session_or_skip "$work"

# A sound card that is not there: the sound library's complaints stay off the terminal.
(cd "$work" && exec env CDTMP="$work" SDL_AUDIODRIVER=alsa AUDIODEV=hw:97 \
  SKRANDEL_TIMING_LOG="$work/silent.trace" "$game" >"$work/silent.out" 2>"$work/silent.err") &
game_pid=$!
window_of_title Skrandel >/dev/null || fail "no window without a sound device"
# Once the game waits for a key it has tried the sound device and played its first tunes.
wait_idle_after "$work/silent.trace" key 0 ||
  fail "without a sound device: the game did not come to wait for a key"
kill -TERM $game_pid
wait $game_pid
status=$?
[ $status -eq 0 ] || fail "without a sound device: exit status $status"
[ "$(wc -l <"$work/silent.err")" -eq 1 ] || fail "without a sound device, stderr: $(cat "$work/silent.err")"
grep -q '^skrandel: no sound device (.*): the game plays silent$' "$work/silent.err" ||
  fail "without a sound device: $(cat "$work/silent.err")"

[ $failures -eq 0 ] || exit 1
echo "diagnostics: all checks passed"
