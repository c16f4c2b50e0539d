#!/bin/sh
# Checks the rooms of a source tree against what src/CMakeLists.txt declares for them:
# every #include "room/..." in a room's files names the room itself or one it DEPENDS on, and
# the declared dependencies form no circle. main.cpp builds on the game room and the host seam.
# Usage: check_rooms.sh SRC_DIR      Exits 1 and lists each fault.
set -u
src=${1:?usage: check_rooms.sh SRC_DIR}
declarations=$(sed -n 's/^skrandel_room(\([a-z_]*\)\(.*\))$/\1\2/p' "$src/CMakeLists.txt" |
  sed 's/ DEPENDS / /')
[ -n "$declarations" ] || { echo "no skrandel_room() lines in $src/CMakeLists.txt"; exit 1; }
declarations="$declarations
main game platform"
faults=0

# One "room dependency" pair per line; a room with none depends on itself, so tsort sees it.
pairs=$(echo "$declarations" | awk '{ if (NF == 1) print $1, $1; for (i = 2; i <= NF; ++i) print $1, $i }')
if ! echo "$pairs" | tsort >/dev/null 2>&1; then
  echo "the declared dependencies run in a circle:"
  echo "$pairs" | tsort 2>&1 >/dev/null | sed 's/^/  /'
  faults=1
fi

allowed() {  # allowed ROOM TARGET: true when ROOM may include TARGET's headers
  echo "$declarations" | awk -v room="$1" -v target="$2" '
    $1 == room { for (i = 1; i <= NF; ++i) if ($i == target) found = 1 }
    END { exit found ? 0 : 1 }'
}

rooms=$(echo "$declarations" | awk '{ print $1 }')
for room in $rooms; do
  if [ "$room" = main ]; then
    files="$src/main.cpp"
  else
    [ -d "$src/$room" ] || continue
    files=$(find "$src/$room" -maxdepth 1 \( -name '*.cpp' -o -name '*.h' \))
  fi
  for file in $files; do
    [ -f "$file" ] || continue
    # shellcheck disable=SC2013  # room names are single words
    for target in $(sed -n 's/^#include "\([a-z_]*\)\/.*/\1/p' "$file" | sort -u); do
      if ! echo "$rooms" | grep -qx "$target"; then
        echo "${file#"$src"/} includes from $target/, which is no room"
        faults=1
      elif ! allowed "$room" "$target"; then
        echo "${file#"$src"/} ($room) includes from $target/, which $room does not build on"
        faults=1
      fi
    done
  done
done
exit "$faults"
