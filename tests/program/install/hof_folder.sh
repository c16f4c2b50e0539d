#!/bin/sh
# Where the real game keeps its hall of fame: the installed program in the player's data folder
# (made when missing) unless CDTMP names one, the build's program in the current folder; never
# in the folder it was started from when installed.
# usage: hof_folder.sh BUILD_DIR WORK_DIR
build=$1
work=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/realwindow/xvfb_session.sh
. "$here/../../realwindow/xvfb_session.sh"
rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; exit 1; }
session_or_skip "$work"
# run_case NAME PROGRAM EXPECTED_FILE [VAR=VALUE...]: starts the game from a fresh folder with
# a fresh home, waits for the game to wait for a key, ends it with SIGTERM.
run_case() {
  name=$1 program=$2 expected=$3
  shift 3
  dir="$work/$name"
  mkdir -p "$dir/start" "$dir/home"
  (cd "$dir/start" && exec env -u CDTMP -u XDG_DATA_HOME HOME="$dir/home" \
    SDL_AUDIODRIVER=dummy SKRANDEL_TIMING_LOG="$dir/timing.log" "$@" "$program") \
    >"$dir/out" 2>&1 &
  pid=$!
  # The game has its hall of fame once it waits for a key.
  wait_idle_after "$dir/timing.log" key 0 || fail "$name: the game did not come to wait for a key"
  kill -TERM $pid 2>/dev/null
  wait $pid
  status=$?
  [ $status -eq 0 ] || fail "$name: exit status $status"
  expect_written_record "$name" "$expected"
  if [ "$expected" != "$dir/start/skran.hof" ] && [ -e "$dir/start/skran.hof" ]; then
    fail "$name: a hall of fame in the folder it was started from"
  fi
  [ ! -s "$dir/out" ] || { echo "$name printed:"; cat "$dir/out"; }
}

installed="$work/prefix/bin/skrandel"
run_case home "$installed" "$work/home/home/.local/share/skrandel/skran.hof"
mode=$(stat -c %a "$work/home/home/.local/share/skrandel")
[ "$mode" = 700 ] || fail "home: the made folder has mode $mode"
run_case xdg "$installed" "$work/xdg/data/skrandel/skran.hof" XDG_DATA_HOME="$work/xdg/data"
run_case relative "$installed" "$work/relative/home/.local/share/skrandel/skran.hof" \
  XDG_DATA_HOME=data
mkdir -p "$work/cdtmp/start/kept"
run_case cdtmp "$installed" "$work/cdtmp/start/kept/skran.hof" CDTMP="$work/cdtmp/start/kept"
[ ! -e "$work/cdtmp/home/.local" ] || fail "cdtmp: a data folder was made all the same"
run_case build "$build/skrandel" "$work/build/start/skran.hof"
[ ! -e "$work/build/home/.local" ] || fail "build: a data folder was made"

[ $failures -eq 0 ] && echo "every hall of fame where it belongs"
exit $failures
