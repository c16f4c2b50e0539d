#!/bin/sh
# Checks that the architecture document names every room src/CMakeLists.txt declares: each has
# its own entry ("- **room**: what it does") and stands in the diagram (the document's first
# ``` block).
# Usage: check_rooms_documented.sh SRC_DIR DOCUMENT      Exits 1 and lists each room missing.
set -u
src=${1:?usage: check_rooms_documented.sh SRC_DIR DOCUMENT}
document=${2:?usage: check_rooms_documented.sh SRC_DIR DOCUMENT}
rooms=$(sed -n 's/^skrandel_room(\([a-z_]*\).*/\1/p' "$src/CMakeLists.txt")
[ -n "$rooms" ] || { echo "no skrandel_room() lines in $src/CMakeLists.txt"; exit 1; }
diagram=$(awk '/^```/ { if (inside) exit; inside = 1; next } inside' "$document")
faults=0
for room in $rooms; do
  if ! grep -q "^- \*\*$room\*\*" "$document"; then
    echo "room $room is declared in src/CMakeLists.txt but $document has no entry for it:" \
      "add a line '- **$room**: ...' saying what the room does and what it builds on"
    faults=1
  fi
  if ! echo "$diagram" | grep -qw "$room"; then
    echo "room $room is missing from the diagram in $document: draw it above the rooms it" \
      "builds on"
    faults=1
  fi
done
exit $faults
