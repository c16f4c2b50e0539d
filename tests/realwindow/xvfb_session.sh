# shellcheck shell=sh
# Shell functions for driving the real window on a private X server (sourced, not run).
# start_xvfb WORK_DIR [WIDTHxHEIGHT]: starts Xvfb on a free display (no reset when the last
# client leaves, so Num Lock keeps its state) with a screen of that size (default 1024x768) and
# exports DISPLAY, and XDG_CONFIG_HOME as WORK_DIR/config; stop_xvfb ends it. Returns 77
# without Xvfb. XVFB_OPTIONS are passed on.
# session_or_skip WORK_DIR [WIDTHxHEIGHT]: the same, ended when the script ends; the script
# exits 77 (skipped) without Xvfb and 1 when it does not start.
# need_tools TOOL...: the script exits 1 when one of them is missing.

xvfb_pid=""

# fail MESSAGE: reports one failed check; a script ends with "exit $failures" or its like.
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# expect_clean_end WAY PID FOLDER TENTHS: waits up to TENTHS tenths of a second for the game
# to end, then checks that it ended with status 0 and left FOLDER/skran.hof whole (846 bytes),
# written (its creation time set) and with the second section still zeros. What the game
# printed is in FOLDER/out.
expect_clean_end() {
  i=0
  while kill -0 "$2" 2>/dev/null && [ $i -lt "$4" ]; do sleep 0.1; i=$((i + 1)); done
  if kill -0 "$2" 2>/dev/null; then
    fail "$1: still running"
    kill -9 "$2"
  fi
  wait "$2"
  status=$?
  [ $status -eq 0 ] || fail "$1: exit status $status"
  expect_written_record "$1" "$3/skran.hof"
  second=$(od -An -v -j423 -tx1 "$3/skran.hof" | tr -d ' \n' | tr -d 0)
  [ -z "$second" ] || fail "$1: the second section changed"
  [ ! -s "$3/out" ] || { echo "$1 printed:"; cat "$3/out"; }
}

# expect_written_record WAY FILE: FILE is a whole hall of fame (846 bytes) that a game wrote
# (its creation time set).
expect_written_record() {
  size=$(stat -c %s "$2" 2>/dev/null || echo none)
  [ "$size" = 846 ] || fail "$1: $(basename "$2") is $size bytes"
  created=$(od -An -j31 -N4 -tu4 "$2" 2>/dev/null | tr -d ' ')
  [ "${created:-0}" != 0 ] || fail "$1: the record was not written"
}

start_xvfb() {
  command -v Xvfb >/dev/null 2>&1 || return 77
  mkdir -p "$1"
  rm -f "$1/display"
  # shellcheck disable=SC2086  # XVFB_OPTIONS: options apart, e.g. "-extension MIT-SHM"
  Xvfb -displayfd 3 -noreset -nolisten tcp ${XVFB_OPTIONS:-} -screen 0 "${2:-1024x768}x24" \
    3>"$1/display" >"$1/xvfb.log" 2>&1 &
  xvfb_pid=$!
  i=0
  while [ ! -s "$1/display" ]; do
    i=$((i + 1))
    if [ $i -gt 100 ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
      echo "Xvfb did not start:" >&2
      cat "$1/xvfb.log" >&2
      return 1
    fi
    sleep 0.1
  done
  DISPLAY=":$(head -n 1 "$1/display")"
  export DISPLAY
  # The game keeps its settings in the config folder: each session has its own, so that no
  # run changes the next one's window or sound (nor the account's own).
  XDG_CONFIG_HOME="$1/config"
  export XDG_CONFIG_HOME
}

stop_xvfb() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
  fi
}

session_or_skip() {
  start_xvfb "$@"
  session_status=$?
  [ $session_status -eq 77 ] && { echo "Xvfb is not installed: skipped"; exit 77; }
  [ $session_status -eq 0 ] || exit 1
  trap stop_xvfb EXIT
}

need_tools() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "missing $tool" >&2; exit 1; }
  done
}

# probe_start PROBE REPORT OUT ERR [OPTION...]: starts the real-window probe writing REPORT,
# its stdout in OUT and its stderr in ERR ("-": in OUT too), and waits for its "ready" and its
# window. Sets probe_pid and window; returns 1 when either does not come.
probe_start() {
  probe_program=$1 probe_report=$2 probe_out=$3 probe_err=$4
  shift 4
  if [ "$probe_err" = - ]; then
    "$probe_program" "$probe_report" "$@" >"$probe_out" 2>&1 &
  else
    "$probe_program" "$probe_report" "$@" >"$probe_out" 2>"$probe_err" &
  fi
  probe_pid=$!
  wait_for_line "$probe_report" ready || return 1
  # shellcheck disable=SC2034  # the sourcing script drives the window
  window=$(window_of_title Skrandel) || return 1
}

# probe_end: presses Esc and waits up to 30 s for the probe to end; returns its exit status.
probe_end() {
  xdotool key Escape
  wait_until ended "$probe_pid" || { fail "probe did not end on Esc"; kill "$probe_pid"; }
  wait "$probe_pid"
}

# ended PID: the process has ended.
ended() { ! kill -0 "$1" 2>/dev/null; }

# wait_until COMMAND...: runs COMMAND every tenth of a second until it succeeds, for up to
# 30 s (the machine may be busy); returns 1 when it never does.
wait_until() {
  wait_deadline=$(($(date +%s) + 30))
  until "$@"; do
    [ "$(date +%s)" -ge $wait_deadline ] && return 1
    sleep 0.1
  done
}

# has_line FILE TEXT: FILE holds a line equal to TEXT.
has_line() { grep -qx "$2" "$1" 2>/dev/null; }

# wait_for_line FILE TEXT: waits up to 30 s for a line equal to TEXT.
wait_for_line() { wait_until has_line "$@"; }

# The program's timing trace (SKRANDEL_TIMING_LOG) tells each key ("key") and click ("click")
# it received and when it comes to wait for the player ("idle").
# idle_after TRACE EVENT COUNT: the trace holds COUNT EVENT lines (or more) and, after the last
# key or click, an idle line.
idle_after() {
  awk -v event="$2" -v count="$3" '$2 == "key" || $2 == "click" { idle = 0 }
    $2 == event { n++ } $2 == "idle" { idle = 1 } END { exit !(n >= count && idle) }' \
    "$1" 2>/dev/null
}

# wait_idle_after TRACE EVENT COUNT: waits up to 30 s until the program has taken in COUNT
# keys or clicks in all and waits for the player again; "key 0" waits for the first idle.
wait_idle_after() { wait_until idle_after "$@"; }

# window_named TITLE: prints the X window id of the first window with that exact name.
window_named() {
  w=$(xdotool search --name "^$1\$" 2>/dev/null | head -n 1) && [ -n "$w" ] && echo "$w"
}

# window_of_title TITLE: waits up to 30 s for a window with that exact name; prints its id.
window_of_title() { wait_until window_named "$1"; }

# no_window_named TITLE: no window has that exact name. A copy that has ended keeps its window
# until the X server has taken in its leaving, which a busy server does later: wait for this
# before the next copy, or its search finds the one gone.
no_window_named() { [ -z "$(xdotool search --name "^$1\$" 2>/dev/null)" ]; }
