#!/bin/sh
# Time from a key press to the changed frame on the screen, in the real window under Xvfb.
# Usage: bench/key_latency.sh [BUILD_DIR [KEYS]]
#   BUILD_DIR  the build to measure (default $SKRANDEL_BUILD_DIR, else build/default)
#   KEYS       how many keys to press (default 40), 0.3 s apart, as a player would
# The keys are steps in all eight directions and stays (the digits 1 to 9), so most of them
# take a turn: the player's piece moves, then every Grindle steps. Each key the window receives
# is paired with the end of the first present after it that shows a different picture; a key
# that changed nothing (a step refused at the edge) has none before the next key and is left
# out, and so is a key that came while the picture was still changing by itself (the blinks of
# a new board after the player was caught). Measured: from the moment the window's event loop
# received the key to the end of that frame's present (the picture then sent to the X server:
# see "present" in bench/session.sh). Also shown: the same from just before xdotool started, an upper bound that adds
# xdotool's own start-up and the X server's delivery. Exits 1 if no key could be measured.
set -u
# shellcheck source=bench/session.sh
. "$(dirname "$0")/session.sh"
bench_build "${1:-}"
keys=${2:-40}
bench_session
bench_start_game
bench_wait_idle || bench_fail "the game did not come to wait for a key: $(cat "$work/program.log")"
bench_focus

sequence="8 6 2 4 9 3 7 1 5 6 8 4 2 3 9 1 7 5"
sent=0
while [ $sent -lt "$keys" ]; do
  for key in $sequence; do
    [ $sent -lt "$keys" ] || break
    kill -0 "$game_pid" 2>/dev/null || bench_fail "the game ended after $sent keys"
    (stamp "$log" send xdotool key "$key")
    sent=$((sent + 1))
    sleep 0.3
  done
done
sleep 0.5
bench_stop_game || bench_fail "the game's exit status was $? after SIGTERM"

# One line per measured key: milliseconds from receipt, and from xdotool's start.
awk '
  $2 == "send" { sent = $1 }
  $2 == "key" {
    pending = 1; received = $1; send_at = sent; before = last_hash
    busy = changed_at != "" && $1 - changed_at < 150000  # the picture changed 0.15 s ago
    next
  }
  $2 == "present" { presented = $1; next }
  $2 == "frame" {
    if ($3 != last_hash) changed_at = presented
    if (pending && $3 != before) {
      if (!busy) printf "%.3f %.3f\n", (presented - received) / 1000, (presented - send_at) / 1000
      pending = 0
    }
    last_hash = $3
  }
' "$log" >"$work/latency.txt"

count=$(wc -l <"$work/latency.txt")
[ "$count" -gt 0 ] || bench_fail "no key changed the picture ($(grep -c ' key ' "$log") keys received)"
received=$(grep -c ' key ' "$log")
min=$(cut -d' ' -f1 "$work/latency.txt" | sort -g | head -n 1)
max=$(cut -d' ' -f1 "$work/latency.txt" | sort -g | tail -n 1)
med=$(cut -d' ' -f1 "$work/latency.txt" | median)
sent_med=$(cut -d' ' -f2 "$work/latency.txt" | median)
sent_max=$(cut -d' ' -f2 "$work/latency.txt" | sort -g | tail -n 1)
printf 'key to changed frame: median %.2f ms, min %.2f, max %.2f over %d keys (of %d received); from xdotool'"'"'s start: median %.2f, max %.2f ms [target < 16.7 ms]\n' \
  "$med" "$min" "$max" "$count" "$received" "$sent_med" "$sent_max"
bench_result "Key press to changed frame (median, max)" \
  "$(printf '%.2f ms, %.2f ms' "$med" "$max")" "< 16.7 ms (one frame)"
