#!/bin/sh
# Two accounts play the real game on one hall of fame, in a folder set up by the commands of the
# README's "A hall of fame for a family or a lab": the second account's game is kept too, and
# nothing is said against it. The accounts are numeric ids taken through setpriv, so no
# account or group is made, and the test takes root. The accounts play in a folder of their own
# under the temporary folder, which they can reach wherever the build tree is (a tree under a
# home folder made 0700 cannot be entered by them); its logs are kept in KEPT_DIR on a failure.
# usage: shared_folder.sh PROGRAM README KEPT_DIR
program=$1
readme=$2
kept=$3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/realwindow/xvfb_session.sh
. "$here/../../realwindow/xvfb_session.sh"
if [ "$(id -u)" != 0 ]; then
  echo "acting as two accounts takes root (setpriv to numeric ids): skipped"
  exit 77
fi
need_tools setpriv
players_gid=61000
work=$(mktemp -d "${TMPDIR:-/tmp}/skrandel-shared.XXXXXX") || fail "no temporary folder"
[ $failures -eq 0 ] || exit 1
chmod 755 "$work"
# keep_and_remove: the folder goes at the end, its logs kept where the build can show them.
keep_and_remove() {
  stop_xvfb
  if [ $failures -ne 0 ]; then
    rm -rf "$kept"
    mkdir -p "$kept"
    cp -R "$work/." "$kept/" 2>/dev/null
  fi
  rm -rf "$work"
}
trap 'rm -rf "$work"' EXIT
if ! setpriv --reuid=61001 --regid=61001 --clear-groups test -x "$work"; then
  echo "other accounts cannot enter $work (a folder above it is closed to them): skipped"
  exit 77
fi
mkdir -p "$work/bin"

# The README's commands with a folder of the test's, the group by its number and the profile
# line written into a file of the test's; the group and its members are the numeric ids below.
awk '/^### A hall of fame for a family or a lab/ { on = 1; next }
     on && /^#/ { exit }
     on && /^    / { print substr($0, 5) }' "$readme" |
  sed -e 's/  *#.*//' -e 's/^sudo //' -e 's/| sudo tee/| tee/' \
    -e "s|/etc/profile.d/skrandel.sh|$work/profile.sh|" -e "s|/srv/skrandel|$work/srv|g" \
    -e "s/^chgrp skrandel /chgrp $players_gid /" |
  grep -v -e '^groupadd ' -e '^usermod ' >"$work/setup.sh"
for step in 'mkdir ' 'chgrp ' 'chmod ' 'CDTMP='; do
  grep -q "$step" "$work/setup.sh" || fail "the README's set-up has no $step"
done
sh -e "$work/setup.sh" >"$work/setup.log" 2>&1 || { cat "$work/setup.log"; fail "the set-up failed"; }
unset CDTMP
# shellcheck disable=SC1091  # written just above
. "$work/profile.sh"
[ "${CDTMP:-}" = "$work/srv" ] || fail "the profile line does not set CDTMP"
[ $failures -eq 0 ] || exit 1

# The build's program finds its pictures beside it; a copy every account may run.
cp "$program" "$(dirname "$program")/arrows.pcx" "$(dirname "$program")/icons.pcx" "$work/bin/"
chmod -R a+rX "$work/bin"
session_or_skip "$work"
trap keep_and_remove EXIT

# play_as UID NAME: the account, in the players' group and with the usual umask, starts the
# game, which waits for a key, and ends it with SIGTERM (its normal shut-down writes the table);
# the game says nothing of a problem.
play_as() {
  uid=$1 name=$2
  home="$work/$name"
  mkdir -p "$home"
  chown "$uid:$uid" "$home"
  setpriv --reuid="$uid" --regid="$uid" --groups="$players_gid" \
    env HOME="$home" XDG_CONFIG_HOME="$home/.config" CDTMP="$CDTMP" SDL_AUDIODRIVER=dummy SKRANDEL_TIMING_LOG="$home/timing.log" \
    sh -c 'umask 022; exec "$0"' "$work/bin/skrandel" >"$home/out" 2>&1 &
  pid=$!
  wait_idle_after "$home/timing.log" key 0 || fail "$name: the game did not come to wait for a key"
  kill -TERM $pid 2>/dev/null
  wait $pid
  status=$?
  [ $status -eq 0 ] || fail "$name: exit status $status"
  if grep -q '^skrandel: ' "$home/out"; then
    fail "$name was told of a problem:"
    cat "$home/out"
  fi
}

hof="$CDTMP/skran.hof"
play_as 61001 first
expect_written_record first "$hof"
made=$(stat -c '%a %g' "$hof")
[ "$made" = "664 $players_gid" ] || fail "the first game made skran.hof with mode and group $made"
before=$(stat -c %y "$hof")
play_as 61002 second
[ "$(stat -c %y "$hof")" != "$before" ] || fail "the second account's game did not write the table"

[ $failures -eq 0 ] && echo "two accounts keep their games in the shared folder"
exit $failures
