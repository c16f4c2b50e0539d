#!/bin/sh
# How long a card takes to close: the About card opened with A and closed with Space, in the
# real window under Xvfb, as a player would.
# Usage: bench/card_close.sh [BUILD_DIR [CLOSES]]
#   BUILD_DIR  the build to measure (default $SKRANDEL_BUILD_DIR, else build/default)
#   CLOSES     how many times to open and close the card (default 10)
# Measured: from the moment the window's event loop received the Space to the end of the first
# present that shows a different picture (the board back), from the timing trace (see
# bench/session.sh). The Space is held for 0.3 s, as a finger holds a key. Each key is sent once the game waits for the player again ("idle"), with
# a pause between the two that falls anywhere between the ticks. Prints every close and their
# median and maximum. Exits 1 if a close could not be measured.
set -u
# shellcheck source=bench/session.sh
. "$(dirname "$0")/session.sh"
bench_build "${1:-}"
closes=${2:-10}
bench_session
bench_start_game
bench_wait_idle || bench_fail "the game did not come to wait for a key: $(cat "$work/program.log")"
bench_focus

idles() { grep -c ' idle ' "$log"; }

# wait_idle_after COUNT: until the trace has more idle lines than COUNT (up to 30 s).
wait_idle_after() {
  i=0
  while [ "$(idles)" -le "$1" ]; do
    i=$((i + 1))
    [ $i -le 1500 ] || bench_fail "the game did not wait for the player again"
    kill -0 "$game_pid" 2>/dev/null || bench_fail "the game ended"
    sleep 0.02
  done
}

done_closes=0
while [ $done_closes -lt "$closes" ]; do
  before=$(idles)
  xdotool key a
  wait_idle_after "$before"
  # Anywhere between two ticks (55 ms apart): 0 to 0.25 s.
  sleep "0.$(awk -v n=$done_closes 'BEGIN { srand(n + 1); printf "%02d", int(rand() * 25) }')"
  before=$(idles)
  # Held as a finger holds it: a release would wake a sleeping wait by itself.
  xdotool keydown space
  sleep 0.3
  xdotool keyup space
  wait_idle_after "$before"
  done_closes=$((done_closes + 1))
done
bench_stop_game || bench_fail "the game's exit status was $? after SIGTERM"

# One line per close: milliseconds from the Space's receipt to the changed frame.
awk '
  $2 == "key" && $3 == 32 { pending = 1; received = $1; before = last_hash; next }
  $2 == "present" { presented = $1; next }
  $2 == "frame" {
    if (pending && $3 != before) { printf "%.1f\n", (presented - received) / 1000; pending = 0 }
    last_hash = $3
  }
' "$log" >"$work/closes.txt"

count=$(wc -l <"$work/closes.txt")
[ "$count" -eq "$closes" ] || bench_fail "measured $count closes of $closes"
med=$(median <"$work/closes.txt")
max=$(sort -g "$work/closes.txt" | tail -n 1)
printf 'card closes (ms): %s; median %.1f, max %.1f [target < 16.7 ms]\n' \
  "$(paste -sd, "$work/closes.txt" | sed 's/,/, /g')" "$med" "$max"
bench_result "About card close, key to changed frame (median, max)" \
  "$(printf '%.1f ms, %.1f ms' "$med" "$max")" "< 16.7 ms (one frame)"
