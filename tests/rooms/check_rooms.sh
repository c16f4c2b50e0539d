#!/bin/sh
# Checks the rooms of a source tree against what src/CMakeLists.txt declares for them:
# every #include "room/..." in a room's files (its subfolders included) names the room itself
# or one it DEPENDS on, a header under a room's private/ folder is included by that room alone,
# no room's .cpp asks #if of the system or the browser (a _posix, _win or _web partner holds
# that side; a default for a compile definition, #ifndef SKRANDEL_..., is no such question),
# and the declared dependencies form no circle. main.cpp builds on the game room and the
# system (the host seam). Files under each OTHER_DIR (tests, tools) include no private header
# (the checker's own fixtures are left out).
# Usage: check_rooms.sh SRC_DIR [OTHER_DIR...]      Exits 1 and lists each fault.
set -u
src=${1:?usage: check_rooms.sh SRC_DIR [OTHER_DIR...]}
shift
declarations=$(sed -n 's/^skrandel_room(\([a-z_]*\)\(.*\))$/\1\2/p' "$src/CMakeLists.txt" |
  sed 's/ DEPENDS / /')
[ -n "$declarations" ] || { echo "no skrandel_room() lines in $src/CMakeLists.txt"; exit 1; }
declarations="$declarations
main game system"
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

# check_file FILE ROOM NAME: ROOM is empty for a file outside the rooms.
check_file() {
  # shellcheck disable=SC2013  # include paths hold no spaces
  for path in $(sed -n 's/^#include "\([a-z_]*\/[^"]*\)".*/\1/p' "$1" | sort -u); do
    target=${path%%/*}
    if [ -z "$2" ]; then
      :  # outside the rooms only the private rule holds
    elif ! echo "$rooms" | grep -qx "$target"; then
      echo "$3 includes from $target/, which is no room"
      faults=1
    elif ! allowed "$2" "$target"; then
      echo "$3 ($2) includes from $target/, which $2 does not build on"
      faults=1
    fi
    case "/$path" in
      */private/*)
        if [ "$target" != "$2" ] && { [ -n "$2" ] || echo "$rooms" | grep -qx "$target"; }; then
          echo "$3 includes $path, which is private to $target"
          faults=1
        fi
        ;;
    esac
  done
}

for room in $rooms; do
  if [ "$room" = main ]; then
    files="$src/main.cpp"
  else
    [ -d "$src/$room" ] || continue
    files=$(find "$src/$room" \( -name '*.cpp' -o -name '*.h' \) | sort)
  fi
  for file in $files; do
    [ -f "$file" ] || continue
    check_file "$file" "$room" "${file#"$src"/}"
    case "$file" in
      *.cpp)
        grep -nE '^[[:space:]]*#[[:space:]]*if' "$file" | grep -vE '#[[:space:]]*ifndef SKRANDEL_[A-Z_]+$' |
          while IFS= read -r line; do
            echo "${file#"$src"/}:${line%%:*} asks ${line#*:}: a partner file holds that side"
          done | grep . && faults=1
        ;;
    esac
  done
done

for other in "$@"; do
  for file in $(find "$other" -path '*/rooms/fixtures' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sort); do
    check_file "$file" "" "$file"
  done
done
exit "$faults"
