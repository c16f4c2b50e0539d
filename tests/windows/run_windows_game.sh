#!/bin/sh
# The Windows game under wine, in a real window on a private X server, from a folder laid out
# as the zip lays it out and started from another, empty folder (its current folder): the
# panel beside the board as the first level's reference shows it, a move that changes the
# board, and each way out (Esc, a WM_CLOSE, the session ending) with status 0 and skran.hof
# written whole there; then the README's line endings, and a replay dropped on the program
# played back.
# usage: run_windows_game.sh BUILD_DIR POST_CLOSE_EXE FIRST_LEVEL_PCX WORK_DIR
build=$1
post_close=$2
reference=$3
work=$4
here=$(cd "$(dirname "$0")" && pwd)
games="$here/../replay/games"
# shellcheck source=tests/realwindow/xvfb_session.sh
. "$here/../realwindow/xvfb_session.sh"
for tool in xdotool import convert compare; do
  command -v $tool >/dev/null 2>&1 || { echo "missing $tool: skipped"; exit 77; }
done
wine_run="$build/wine-run"
# A prefix of its own, new like a player's, whose server sees this display.
export WINEPREFIX="$work/wine"

# wine_processes [PATTERN]: the ids of this prefix's wine processes (its server, its services,
# the games and wine-run, which starts them), or of those whose program matches PATTERN; told
# by the prefix in their environment and the program they run.
wine_processes() {
  for dir in /proc/[0-9]*; do
    grep -qzxF "WINEPREFIX=$WINEPREFIX" "$dir/environ" 2>/dev/null || continue
    program=$(head -zn 1 "$dir/cmdline" 2>/dev/null | tr -d '\0')
    case $program in *sh) program=$(head -zn 2 "$dir/cmdline" | tail -zn 1 | tr -d '\0') ;; esac
    case $program in
      *.exe | *.EXE | *wineserver* | *wine | *wine64 | *wine-preloader | *wine64-preloader) ;;
      */wine-run) ;;
      *) continue ;;
    esac
    # shellcheck disable=SC2254  # PATTERN is a pattern
    case $program in ${1:-*}) echo "${dir#/proc/}" ;; esac
  done
}
# end_wine: ends every wine process of the prefix and waits until they are gone. A game
# left running would otherwise answer for the next way's window, and outlive the test.
end_wine() {
  # wine-run first: one whose program ended under it would start that again.
  launchers=$(wine_processes '*/wine-run')
  # shellcheck disable=SC2086  # ids apart
  [ -z "$launchers" ] || kill $launchers 2>/dev/null
  wineserver -k 2>/dev/null
  i=0
  while [ -n "$(wine_processes)" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
  left=$(wine_processes)
  # shellcheck disable=SC2086
  [ -z "$left" ] || kill -9 $left 2>/dev/null
}
stop_all() {
  end_wine
  stop_xvfb
}
# The clean-up runs however the script ends: at its end, on a failure's exit, or on a signal.
trap stop_all EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
# What a run killed outright left behind.
end_wine
rm -rf "$work"
mkdir -p "$work"
start_xvfb "$work" || exit $?
app="$work/app"
cmake --install "$build" --prefix "$app" --strip >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; exit 1; }
for file in skrandel.exe SDL2.dll arrows.pcx icons.pcx README.txt licenses/SDL2-LICENSE.txt; do
  [ -f "$app/$file" ] || fail "the zip's folder lacks $file"
done
"$wine_run" || { echo "wine did not start"; exit 1; }

# The reference in the game's colours, with colour 9 (it drifts) masked out.
game_colours() {
  convert "$1" -fill 'rgb(178,178,178)' -opaque 'rgb(0,170,170)' \
    -fill 'rgb(138,138,138)' -opaque 'rgb(170,170,170)' \
    -fill 'rgb(73,73,73)' -opaque 'rgb(85,85,85)' "$2"
}
convert "$reference" -fill black +opaque 'rgb(85,85,255)' -fill white -opaque 'rgb(85,85,255)' \
  "$work/drift_mask.png"
game_colours "$reference" "$work/reference.png"
# differing WINDOW_SHOT GEOMETRY: pixels of the shot that differ from the reference there.
differing() {
  for image in "$1" "$work/reference.png"; do
    convert "$image" "$work/drift_mask.png" -compose lighten -composite -crop "$2" +repage \
      "$image.crop.png"
  done
  compare -metric AE "$1.crop.png" "$work/reference.png.crop.png" null: 2>&1
}
shot() { import -window "$1" "$2"; }
# keys_received: how many keys the game's trace shows.
keys_received() { awk '$2 == "key" { n++ } END { print n + 0 }' "$trace" 2>/dev/null; }
# frame_shown: the trace's hash of the picture shown last.
frame_shown() { awk '$2 == "frame" { hash = $3 } END { print hash }' "$trace" 2>/dev/null; }
# press_until_received KEY: presses the key in the focused window until the game's trace shows
# a key more, as a key pressed before wine has the focus is lost; ten times at most.
press_until_received() {
  before=$(keys_received)
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    xdotool windowfocus --sync "$window" key "$1"
    j=0
    while [ "$(keys_received)" = "$before" ] && [ $j -lt 30 ]; do sleep 0.1; j=$((j + 1)); done
    [ "$(keys_received)" = "$before" ] || return 0
  done
  return 1
}
# step_shown: a shot of the window in after.png shows a board other than before.png's; sets
# moved to the pixels that differ.
step_shown() {
  shot "$window" "$dir/after.png"
  moved=$(board_change "$dir/before.png" "$dir/after.png")
  [ "$moved" != 0 ]
}
# ended_or_waiting: the game has ended, or waits for the player after the last key it received.
ended_or_waiting() { ended "$pid" || idle_after "$trace" key "$(keys_received)"; }
# escape_until_gone: presses Esc until the game ends. An Esc that the game answers and then
# waits on (the step got the player caught: Esc starts the next game) is pressed again.
escape_until_gone() {
  for _ in 1 2 3 4 5; do
    press_until_received Escape || return 1
    wait_until ended_or_waiting || return 1
    ended "$pid" && return 0
  done
  return 1
}
# panel_as_reference: a shot of the window in before.png whose buttons and pad beside the
# board (not the figures above them, nor the animated gutters around them) are the
# reference's; sets buttons and pad to the pixels that differ.
panel_as_reference() {
  shot "$window" "$dir/before.png"
  buttons=$(differing "$dir/before.png" 127x266+503+64)
  pad=$(differing "$dir/before.png" 127x120+503+345)
  [ "$buttons" = 0 ] && [ "$pad" = 0 ]
}
# board_change BEFORE AFTER: pixels of the board that differ, colour 9 left out.
board_change() {
  for image in "$1" "$2"; do
    convert "$image" "$work/drift_mask.png" -compose lighten -composite \
      -crop 470x450+14+14 +repage "$image.board.png"
  done
  compare -metric AE "$1.board.png" "$2.board.png" null: 2>&1
}

for way in Escape WM_CLOSE session_end; do
  dir="$work/$way"
  mkdir -p "$dir"
  # The trace in a Windows path (Z: is wine's name for /).
  trace="$dir/timing.log"
  (cd "$dir" && SDL_AUDIODRIVER=dummy SKRANDEL_TIMING_LOG="Z:$trace" \
    exec "$wine_run" "$app/skrandel.exe") >"$dir/out" 2>&1 &
  pid=$!
  window=$(window_of_title Skrandel) || { fail "$way: no window"; end_wine; continue; }
  # The reveal is over once the game waits for a key.
  wait_idle_after "$trace" key 0 || fail "$way: the game did not come to wait for a key"
  wait_until panel_as_reference ||
    fail "$way: the panel differs from the reference in $buttons + $pad pixels"
  # A step up (Num Lock is off), or another way where a Grindle or a wall stands in the way on
  # this random board: the first the game takes, by its trace's next picture.
  for direction in KP_Up KP_Down KP_Left KP_Right KP_Home KP_Prior KP_End KP_Next; do
    shown=$(frame_shown)
    press_until_received $direction || { fail "$way: the game never received $direction"; break; }
    wait_idle_after "$trace" key "$(keys_received)" || fail "$way: the step did not end"
    [ "$(frame_shown)" = "$shown" ] || break
  done
  # wine hands the picture to the X server a little after the game presents it.
  wait_until step_shown
  [ "$moved" != 0 ] || fail "$way: a step changed nothing on the board"
  kill -0 $pid 2>/dev/null || fail "$way: the game ended before it was asked to"
  case $way in
    Escape) escape_until_gone || fail "$way: Esc did not end the game" ;;
    WM_CLOSE) "$wine_run" "$post_close" Skrandel || fail "$way: no window to post to" ;;
    session_end) "$wine_run" wineboot --end-session ;;
  esac
  expect_clean_end "$way" $pid "$dir" 300
  if [ -n "$(wine_processes '*skrandel.exe')" ]; then
    echo "$way: the game's process outlived it; ended" >&2
    end_wine
  fi
done

# The player's README: Windows line endings on every line, and replays told of.
lines=$(wc -l <"$app/README.txt")
crlf=$(grep -c "$(printf '\r')\$" "$app/README.txt")
[ "$crlf" = "$lines" ] || fail "README.txt: $crlf of its $lines lines end in CR LF"
grep -q "replay" "$app/README.txt" || fail "README.txt tells nothing of replays"

# A replay dropped on the program comes as its path alone: it is played back.
dir="$work/dropped"
mkdir -p "$dir"
(cd "$dir" && SDL_AUDIODRIVER=dummy exec "$wine_run" "$app/skrandel.exe" "Z:$games/digits.skr") \
  >"$dir/out" 2>&1 &
pid=$!
window_of_title "Skrandel - replay digits\.skr, turn [0-9]* of 40" >/dev/null ||
  fail "dropped: no window playing the replay back"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
end_wine

[ $failures -eq 0 ] && echo "the Windows game ended cleanly every way, and plays a dropped replay"
exit $failures
