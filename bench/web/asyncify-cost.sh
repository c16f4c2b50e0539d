#!/bin/sh
# What ASYNCIFY costs the wasm: the web build's size against the same link without it (which
# cannot run; it is linked for the comparison only, in BUILD_DIR-noasync).
#   bench/web/asyncify-cost.sh [BUILD_DIR]
set -e
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$source_dir/build/web}" && pwd)
plain="$build-noasync"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
mkdir -p "$plain"
# The SDL2 build is shared: its configure step alone takes minutes.
[ -e "$plain/sdl2" ] || ln -s "$build/sdl2" "$plain/sdl2"
cmake -S "$source_dir" -B "$plain" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
  -DCMAKE_BUILD_TYPE=MinSizeRel -DSKRANDEL_TESTS=OFF -DSKRANDEL_BENCH=OFF \
  -DSKRANDEL_WEB_TESTS=OFF -DSKRANDEL_WEB_ASYNCIFY=OFF >/dev/null
cmake --build "$plain" >/dev/null
size() { stat -c %s "$1"; }
gz() { gzip -9c "$1" | wc -c; }
with=$(size "$build/site/skrandel.wasm")
without=$(size "$plain/site/skrandel.wasm")
echo "ASYNCIFY: wasm $((with / 1024)) KB ($(( $(gz "$build/site/skrandel.wasm") / 1024 )) KB gzip) against $((without / 1024)) KB ($(( $(gz "$plain/site/skrandel.wasm") / 1024 )) KB gzip) without: +$(( (with - without) * 100 / without )) %"
