#!/bin/sh
# Idle processor use with the window at 1x, 2x and 4x: bench/idle_cpu.sh on a 1024 x 768,
# a 1920 x 1080 and a 3840 x 2160 screen, where the window opens at those multiples.
# Usage: bench/idle_cpu_scales.sh [BUILD_DIR [SECONDS]]   (SECONDS each, default 20)
# Exits 1 if any of the three could not be measured.
set -u
here=$(cd "$(dirname "$0")" && pwd)
failed=0
for screen in 1024x768 1920x1080 3840x2160; do
  "$here/idle_cpu.sh" "${1:-}" "${2:-20}" "$screen" || failed=1
done
exit $failed
