#!/bin/sh
# The shape of the source tree at a commit: files and lines per room, the largest room's share
# of src/, #if blocks in src/**/*.cpp, function-name prefixes per room, pairs of files that
# include each other, and --wrap flags in the tests' CMake lists. With --time it also builds
# the commit (cmake --preset default) and times its full test suite.
# Usage: bench/code_shape.sh [--time] [COMMIT]      (COMMIT defaults to HEAD)
set -eu
timed=no
if [ "${1:-}" = --time ]; then
  timed=yes
  shift
fi
commit=${1:-HEAD}
repo=$(git rev-parse --show-toplevel)
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
git -C "$repo" archive "$commit" | tar -x -C "$tree"
src=$tree/src

echo "== $(git -C "$repo" log -1 --format='%h %s' "$commit")"
total=$(find "$src" -type f \( -name '*.cpp' -o -name '*.h' \) -exec cat {} + | wc -l)
printf '%-12s %6s %7s %6s  %s\n' room files lines share prefixes
for dir in "$src"/*/; do
  room=$(basename "$dir")
  files=$(find "$dir" -type f \( -name '*.cpp' -o -name '*.h' \) | wc -l)
  lines=$(find "$dir" -type f \( -name '*.cpp' -o -name '*.h' \) -exec cat {} + | wc -l)
  # The first word of each function a public header declares (foo_ of foo_bar(...)).
  prefixes=$(find "$dir" -name '*.h' ! -path '*/private/*' -exec cat {} + |
    sed -n 's/^[A-Za-z_][A-Za-z0-9_:<>,* &]* \**&*\([a-z][a-z0-9]*\)_[a-z0-9_]*(.*/\1_/p' |
    sort -u | tr '\n' ' ')
  printf '%-12s %6d %7d %5d%%  %s\n' "$room" "$files" "$lines" $((lines * 100 / total)) "$prefixes"
done
echo "src total: $total lines"

ifs=$(find "$src" -name '*.cpp' -exec grep -hE '^[[:space:]]*#[[:space:]]*if' {} + | wc -l)
ifs_system=$(find "$src" -name '*.cpp' -exec grep -hE '^[[:space:]]*#[[:space:]]*if' {} + |
  grep -vcE '#[[:space:]]*ifndef SKRANDEL_[A-Z_]+$' || true)
echo "#if blocks in src/**/*.cpp: $ifs (on the system or the browser: $ifs_system)"

# Pairs of files that include each other, by path from src/.
circles=0
for file in $(cd "$src" && find . -type f \( -name '*.cpp' -o -name '*.h' \) | sed 's|^\./||'); do
  for target in $(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$src/$file"); do
    [ -f "$src/$target" ] || continue
    for back in $(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$src/$target"); do
      if [ "$back" = "$file" ]; then
        echo "  $file <-> $target"
        circles=$((circles + 1))
      fi
    done
    # A .cpp whose header is included by a file its .cpp includes closes a circle too.
    stem=${file%.cpp}
    if [ "$stem" != "$file" ]; then
      target_cpp=${target%.h}.cpp
      if [ -f "$src/$target_cpp" ] && [ "$target_cpp" != "$file" ] &&
        grep -q "^#include \"$stem.h\"" "$src/$target_cpp"; then
        echo "  $file <-> $target_cpp"
        circles=$((circles + 1))
      fi
    fi
  done
done
echo "include circles (each counted from both ends): $circles"

# Literal --wrap=name flags, and the names of lists turned into such flags (list(TRANSFORM
# names PREPEND "-Wl,--wrap=")).
wraps=$(find "$tree/tests" -name CMakeLists.txt -exec awk '
  { text = text " " $0 }
  END {
    count = gsub(/--wrap=[A-Za-z_]/, "&", text)
    rest = text
    while (match(rest, /list\(TRANSFORM [A-Za-z_]+ PREPEND "-Wl,--wrap="\)/)) {
      name = substr(rest, RSTART + 15, RLENGTH - 15); sub(/ .*/, "", name)
      rest = substr(rest, RSTART + RLENGTH)
      if (match(text, "set\\(" name " [^)]*\\)")) {
        body = substr(text, RSTART + length(name) + 5, RLENGTH - length(name) - 6)
        count += split(body, words, /[ \t]+/) - (body ~ /^[ \t]/)
      }
    }
    print count
  }' {} + | awk '{ sum += $1 } END { print sum + 0 }')
echo "--wrap flags in tests: $wraps"

if [ "$timed" = yes ]; then
  (cd "$tree" && cmake --preset default >/dev/null && cmake --build --preset default >/dev/null)
  start=$(date +%s)
  (cd "$tree" && ctest --preset default -j"$(nproc)" | grep -E "tests passed|tests failed")
  echo "full test suite: $(($(date +%s) - start)) s wall on $(nproc) processors"
fi
