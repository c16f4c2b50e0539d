# shellcheck shell=sh
# Shared by the measurement scripts (sourced, not run): the build to measure, a private X
# server, the real game started with its timing trace, and that trace read back.
#
# The trace (SKRANDEL_TIMING_LOG, written by src/hosts/sdl/trace.cpp) has one line per event,
# "<CLOCK_MONOTONIC microseconds> <event> <value>":
#   launch  0       written by bench_start_game just before it executes the game (same process)
#   open    ORIGIN  host_open_display starts; ORIGIN is the host clock's origin, taken while
#                   the program was initialised, before main
#   send    0       written by key_latency.sh just before it starts xdotool to press a key
#   key     SYM     the window received a key press (SDL key symbol)
#   present 0       a frame was sent to the window (on X11 flushed to the X server, which is
#                   not waited for; through SDL's surface, taken by the server)
#   frame   HASH    the present just before was a game frame; HASH tells the pictures apart, so
#                   a present that only changed colours (the backdrop's drift) keeps its HASH
#   idle    0       the game came to wait for the player
#   drained 0       the game saw that the sound device has nothing left to play
#   rest    0       half a second later it starts to close the idle device
#   rested  0       the device is closed (written by the thread that closed it)
# Results for bench/measure-all: when BENCH_RESULT names a file, bench_result appends a line
# "name<TAB>figure<TAB>target" to it.

bench_root=$(cd "$(dirname "$0")/.." && pwd)
bench_name=$(basename "$0")
work=""
game_pid=""

bench_fail() {
  echo "$bench_name: $*" >&2
  exit 1
}

# bench_build [DIR]: sets build to DIR, else $SKRANDEL_BUILD_DIR, else build/default.
bench_build() {
  build=${1:-${SKRANDEL_BUILD_DIR:-$bench_root/build/default}}
  [ -d "$build" ] || bench_fail "no build directory $build (build it first:" \
    "cmake --preset default && cmake --build --preset default)"
  build=$(cd "$build" && pwd)
}

# bench_result NAME FIGURE TARGET
bench_result() {
  [ -n "${BENCH_RESULT:-}" ] && printf '%s\t%s\t%s\n' "$1" "$2" "$3" >>"$BENCH_RESULT"
  return 0
}

# median: the median of the numbers on standard input, one a line ("" for none).
median() {
  sort -g | awk '{ v[NR] = $1 } END {
    if (NR == 0) exit
    printf "%.3f\n", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
  }'
}

# stamp LOG LABEL COMMAND...: appends "<CLOCK_MONOTONIC microseconds> LABEL 0" to LOG and
# replaces the shell by COMMAND, so that the stamp is the moment the command starts.
if perl -MTime::HiRes=clock_gettime,CLOCK_MONOTONIC -e 1 2>/dev/null; then
  stamp() {
    exec perl -MTime::HiRes=clock_gettime,CLOCK_MONOTONIC -e '
      my ($log, $label) = splice(@ARGV, 0, 2);
      open(my $f, ">>", $log) or die "$log: $!\n";
      printf $f "%.0f %s 0\n", clock_gettime(CLOCK_MONOTONIC) * 1e6, $label;
      close($f);
      exec { $ARGV[0] } @ARGV or die "$ARGV[0]: $!\n";' "$@"
  }
elif command -v python3 >/dev/null 2>&1; then
  stamp() {
    exec python3 -c '
import os, sys, time
log, label = sys.argv[1], sys.argv[2]
with open(log, "a") as f:
    f.write("%d %s 0\n" % (time.clock_gettime_ns(time.CLOCK_MONOTONIC) // 1000, label))
os.execvp(sys.argv[3], sys.argv[3:])' "$@"
  }
else
  stamp() { bench_fail "needs perl (with Time::HiRes) or python3 to read the monotonic clock"; }
fi

bench_cleanup() {
  if [ -n "$game_pid" ]; then
    kill -TERM "$game_pid" 2>/dev/null
    wait "$game_pid" 2>/dev/null
    game_pid=""
  fi
  stop_xvfb
  if [ -n "${BENCH_KEEP:-}" ]; then
    echo "$bench_name: kept $work" >&2
  elif [ -n "$work" ]; then
    rm -rf "$work"
  fi
  return 0
}

# bench_session [WIDTHxHEIGHT]: a scratch directory ($work) and a private X server on $DISPLAY
# with a screen of that size (default 1024x768), both removed on exit (set BENCH_KEEP=1 to keep
# the directory and its logs).
bench_session() {
  for tool in Xvfb xdotool; do
    command -v $tool >/dev/null 2>&1 || bench_fail "needs $tool (apt-get install xvfb xdotool)"
  done
  work=$(mktemp -d)
  # shellcheck source=tests/realwindow/xvfb_session.sh
  . "$bench_root/tests/realwindow/xvfb_session.sh"
  trap bench_cleanup EXIT
  trap 'exit 1' INT TERM
  start_xvfb "$work" "${1:-1024x768}" || bench_fail "Xvfb did not start"
}

# bench_start_game [LOG]: starts $build/skrandel in $work with the trace in LOG (default
# $work/timing.log, emptied first), its hall of fame in $work (CDTMP) and SDL's silent audio
# driver, so that every machine measures the same; sets game_pid and log.
bench_start_game() {
  game=$build/skrandel
  [ -x "$game" ] || bench_fail "no game at $game (build the target skrandel)"
  log=${1:-$work/timing.log}
  : >"$log"
  (cd "$work" && export CDTMP="$work" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" \
    SKRANDEL_TIMING_LOG="$log" && stamp "$log" launch "$game") >>"$work/program.log" 2>&1 &
  game_pid=$!
}

# changed_frames: how many times the picture has changed so far.
changed_frames() {
  awk '$2 == "frame" && $3 != last { n++; last = $3 } END { print n + 0 }' "$log"
}

# bench_wait_idle: waits (up to 15 s) until the game waits for a key: the reveal and the
# board's blinks are over, and the picture has not changed for 0.6 s. Returns 1 if the game
# ended or never settled.
bench_wait_idle() {
  i=0
  still=0
  before=-1
  while [ $i -lt 150 ]; do
    kill -0 "$game_pid" 2>/dev/null || return 1
    [ $i -eq 50 ] && bench_check_trace
    now=$(changed_frames)
    if [ "$now" -ge 2 ] && [ "$now" = "$before" ]; then
      still=$((still + 1))
      [ $still -ge 6 ] && return 0
    else
      still=0
    fi
    before=$now
    sleep 0.1
    i=$((i + 1))
  done
  bench_check_trace
  return 1
}

# bench_check_trace: fails at once when the game wrote no trace at all.
bench_check_trace() {
  grep -q ' open ' "$log" || bench_fail "the game wrote no timing trace: rebuild it" \
    "(a build from before SKRANDEL_TIMING_LOG?) $(cat "$work/program.log")"
}

# bench_focus: gives the game's window the keyboard, so that xdotool's keys (sent through
# XTEST, as a keyboard would) reach it; sets window.
bench_focus() {
  window=$(window_of_title Skrandel) || bench_fail "no window titled Skrandel"
  xdotool mousemove --window "$window" 240 240 2>/dev/null
  xdotool windowfocus --sync "$window" 2>/dev/null
  return 0
}

# bench_stop_game: SIGTERM, as a player's Ctrl+C; returns the game's exit status.
bench_stop_game() {
  kill -TERM "$game_pid" 2>/dev/null
  wait "$game_pid"
  status=$?
  game_pid=""
  return $status
}
