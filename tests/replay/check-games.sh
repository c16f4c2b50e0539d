#!/bin/sh
# The program's own --check-replay on every recorded game: the line it prints must be the
# figures pinned in games.txt.
#   check-games.sh SKRANDEL GAMES_DIR
program=$1
games=$2
status=0
count=0
while read -r file l level s score t turns rest; do
  case $file in '#'* | '') continue ;; esac
  expected="$l $level $s $score $t $turns"
  got=$("$program" --check-replay "$games/$file")
  if [ "$got" != "$expected" ]; then
    echo "$file: '$got', pinned '$expected'" >&2
    status=1
  fi
  count=$((count + 1))
  : "$rest"
done < "$games/games.txt"
[ "$count" -ge 20 ] || { echo "only $count games" >&2; status=1; }
exit $status
