#!/bin/sh
# Checks that every relative link of the documents given, [text](path) or [text](path#heading),
# reaches a file that exists and, with a #heading, a heading of that file (as the heading's
# anchor is made: lower case, punctuation dropped, spaces to hyphens). Links to other hosts and
# anything inside ``` blocks are not looked at.
# Usage: check_doc_links.sh DOCUMENT...      Exits 1 and lists each link that leads nowhere.
set -u
[ $# -gt 0 ] || { echo "usage: check_doc_links.sh DOCUMENT..."; exit 2; }

# links DOCUMENT: one "line target" a link, outside the ``` blocks.
links() {
  awk '/^```/ { inside = !inside; next }
       !inside {
         rest = $0
         while (match(rest, /\]\([^) ]+\)/)) {
           print FNR, substr(rest, RSTART + 2, RLENGTH - 3)
           rest = substr(rest, RSTART + RLENGTH)
         }
       }' "$1"
}

# anchors DOCUMENT: the anchor of each heading, outside the ``` blocks.
anchors() {
  awk '/^```/ { inside = !inside; next }
       !inside && /^#+ / {
         text = tolower($0)
         sub(/^#+ +/, "", text)
         gsub(/[^a-z0-9_ -]/, "", text)
         gsub(/ /, "-", text)
         print text
       }' "$1"
}

faults=0
for document in "$@"; do
  folder=$(dirname "$document")
  found=$(links "$document" | while read -r line target; do
    case $target in http://* | https://* | mailto:*) continue ;; esac
    path=${target%%#*}
    heading=
    [ "$path" = "$target" ] || heading=${target#*#}
    file=$document
    [ -z "$path" ] || file=$folder/$path
    if [ ! -e "$file" ]; then
      echo "$document:$line: $target: no file $file"
    elif [ -n "$heading" ] && ! anchors "$file" | grep -qxF "$heading"; then
      echo "$document:$line: $target: $file has no heading whose anchor is #$heading"
    fi
  done)
  if [ -n "$found" ]; then
    echo "$found"
    faults=1
  fi
done
exit $faults
