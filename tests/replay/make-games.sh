#!/bin/sh
# Plays every scenario of the game maker into tests/replay/games (the first game of each) and
# pins what each plays back to in games.txt. Run after a change that means to change the rules:
#   tests/replay/make-games.sh [BUILD_DIR]
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build/default}
maker=$build/tests/replay/skrandel-record-games
[ -x "$maker" ] || { echo "no $maker: build first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
games=$here/games
mkdir -p "$games"
rm -f "$games"/*.skr
: > "$work/pins"
for scenario in $("$maker" --list); do
  mkdir "$work/$scenario"
  # The killed scenario ends by SIGKILL, as it means to.
  "$maker" "$scenario" "$work/$scenario" > "$work/$scenario.log" 2>&1 || true
  first=$(find "$work/$scenario/replays" -name '*.skr' | sort | head -n 1)
  [ -n "$first" ] || { echo "$scenario: no game recorded" >&2; cat "$work/$scenario.log" >&2; exit 1; }
  cp "$first" "$games/$scenario.skr"
  pin=$("$maker" --pin "$games/$scenario.skr" | tr '\n' ' ' | sed 's/ $//')
  echo "$scenario.skr $pin" >> "$work/pins"
  echo "$scenario: $pin"
done
{
  echo "# file, then what it plays back to: level, score, turns and the last frame's hash."
  echo "# Made by make-games.sh; a difference is a change of the rules."
  cat "$work/pins"
} > "$games/games.txt"
