#!/bin/sh
# The idle figures beside their floors, in alternating runs (medians), and the program files.
# Usage: bench/against_floor.sh [BUILD_DIR [WEB_BUILD_DIR [WINDOWS_BUILD_DIR]]]
#   BUILD_DIR          cmake --preset default (with bench/floor_window), default build/default
#   WEB_BUILD_DIR      cmake --workflow --preset web, default build/web (skipped when missing)
#   WINDOWS_BUILD_DIR  cmake --workflow --preset windows, default build/windows (the same)
# BENCH_RUNS runs of each program (3), BENCH_SECONDS measured in each (20). BENCH_BEFORE (and
# BENCH_BEFORE_WEB, BENCH_BEFORE_WINDOWS) name another build measured in the same rotation and
# printed beside it. Prints a table: figure, [before], game, floor, [before's ratio], ratio.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=$(cd "${1:-$root/build/default}" && pwd) || exit 1
web=${2:-$root/build/web}
windows=${3:-$root/build/windows}
runs=${BENCH_RUNS:-3}
seconds=${BENCH_SECONDS:-20}
before=${BENCH_BEFORE:-}
[ -x "$build/bench/floor_window" ] || {
  echo "against_floor.sh: no $build/bench/floor_window (cmake --build $build)" >&2
  exit 1
}
export BENCH_FLOOR_WINDOW="$build/bench/floor_window"
table=$(mktemp)
trap 'rm -f "$table"' EXIT

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR) printf "%.3f\n", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2fx", a / b; else print "-" }'; }

# row FIGURE BEFORE GAME FLOOR: one line of the table (BEFORE empty without a before build).
row() {
  if [ -n "$before" ]; then
    printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$4" "$(ratio "${2%% *}" "${4%% *}")" \
      "$(ratio "${3%% *}" "${4%% *}")" >>"$table"
  else
    printf '%s\t%s\t%s\t%s\n' "$1" "$3" "$4" "$(ratio "${3%% *}" "${4%% *}")" >>"$table"
  fi
}

# pick WHO FIELD: the median of that field of WHO's runs.
pick() { awk -v w="$1" -v f="$2" '$1 == w { print $f }' "$table.raw" | median; }

# idle SCREEN STATE: runs the programs in turn; leaves medians in cpu_* and wakes_*.
idle() {
  : >"$table.raw"
  i=0
  while [ "$i" -lt "$runs" ]; do
    for who in ${before:+before} game floor; do
      case $who in
        before) dir=$before program=game ;;
        game) dir=$build program=game ;;
        floor) dir=$build program=floor ;;
      esac
      [ "$2" != shown ] && [ "$who" = floor ] && continue
      result=$("$here/idle_wakes.sh" "$dir" "$seconds" "$1" "$program" "$2") || {
        echo "against_floor.sh: $who on $1 ($2) not measured" >&2
        continue
      }
      echo "$who $result" >>"$table.raw"
    done
    i=$((i + 1))
  done
  cpu_before=$(pick before 2)
  cpu_game=$(pick game 2)
  cpu_floor=$(pick floor 2)
  wakes_before=$(pick before 3)
  wakes_game=$(pick game 3)
  wakes_floor=$(pick floor 3)
  rm -f "$table.raw"
}

drift_steps=4.55  # one step every 4th tick of 1193182 / 65536 Hz
for screen in 1024x768 1920x1080 3840x2160; do
  case $screen in 1024x768) scale=1x ;; 1920x1080) scale=2x ;; *) scale=4x ;; esac
  idle "$screen" shown
  row "wake-ups a second, idle, $scale (floor: one per drift step; the floor program: ${wakes_floor:-?})" \
    "${wakes_before:+$wakes_before /s}" "$wakes_game /s" "$drift_steps /s"
  row "processor, idle, $scale (floor: the floor program)" \
    "${cpu_before:+$cpu_before %}" "$cpu_game %" "$cpu_floor %"
done
idle 1024x768 unmapped
row "wake-ups a second, window unmapped (minimised) (floor: none needed)" \
  "${wakes_before:+$wakes_before /s}" "$wakes_game /s" "0 /s"
idle 1024x768 covered
row "wake-ups a second, window fully covered by another (floor: none needed)" \
  "${wakes_before:+$wakes_before /s}" "$wakes_game /s" "0 /s"

# file_figures PATH: "STRIPPED_KB KB stripped, DATA_KB KB of it .data"
file_figures() {
  strip_tool="strip"
  case $1 in *.exe) strip_tool="x86_64-w64-mingw32-strip" ;; esac
  copy=$(mktemp)
  "$strip_tool" -o "$copy" "$1" 2>/dev/null || cp "$1" "$copy"
  data_hex=$(objdump -h "$copy" 2>/dev/null | awk '$2 == ".data" { print $3; exit }')
  awk -v size="$(wc -c <"$copy")" -v data=$((0x${data_hex:-0})) \
    'BEGIN { printf "%.0f KB stripped, .data %.0f KB\n", size / 1024, data / 1024 }'
  rm -f "$copy"
}
row "the program file (floor: 300 KB)" "${before:+$(file_figures "$before/skrandel")}" \
  "$(file_figures "$build/skrandel")" "300 KB"
if [ -f "$windows/skrandel.exe" ]; then
  before_exe=${BENCH_BEFORE_WINDOWS:+$BENCH_BEFORE_WINDOWS/skrandel.exe}
  row "the Windows program file (floor: 300 KB)" "${before_exe:+$(file_figures "$before_exe")}" \
    "$(file_figures "$windows/skrandel.exe")" "300 KB"
fi
if [ -f "$web/site/skrandel.wasm" ]; then
  wasm_kb() { awk -v s="$(wc -c <"$1")" 'BEGIN { printf "%.0f KB", s / 1024 }'; }
  before_wasm=${BENCH_BEFORE_WEB:+$BENCH_BEFORE_WEB/site/skrandel.wasm}
  row "the wasm file (floor: 300 KB)" "${before_wasm:+$(wasm_kb "$before_wasm")}" \
    "$(wasm_kb "$web/site/skrandel.wasm")" "300 KB"
  (export SKRANDEL_SITE="$web/site" SKRANDEL_NODE_MODULES="$web/node/node_modules" \
    SKRANDEL_RUNS="$runs" SKRANDEL_IDLE_SECONDS="$seconds"
  [ -n "${BENCH_BEFORE_WEB:-}" ] && export SKRANDEL_BEFORE_SITE="$BENCH_BEFORE_WEB/site"
  node "$here/web/floor.mjs") >>"$table" || echo "against_floor.sh: the browser not measured" >&2
fi

echo
echo "Measured on $(uname -m), $(nproc) processors; medians of $runs alternating runs of ${seconds} s"
if [ -n "$before" ]; then
  header='figure\tbefore\tnow\tfloor\tbefore/floor\tnow/floor'
else
  header='figure\tmeasured\tfloor\tratio'
fi
{ printf '%b\n' "$header"; cat "$table"; } | awk -F'\t' '{ line = "| " $1; for (i = 2; i <= NF; i++) line = line " | " $i; print line " |" }'
