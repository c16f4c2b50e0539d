#!/bin/sh
# The Debian package: the program, its pictures, the desktop entry and the manual page, gzipped
# where man looks for it (the page itself renders without a warning), and the board's server
# with its systemd unit.
# usage: package.sh BUILD_DIR WORK_DIR
build=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
command -v dpkg-deb >/dev/null 2>&1 || exit 77
cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
deb=$(find "$work" -maxdepth 1 -name "*.deb" | head -n 1)
[ -n "$deb" ] || { echo "FAIL: no package made"; cat "$work/cpack.log"; exit 1; }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

dpkg-deb -c "$deb" | awk '{ print $NF }' >"$work/contents"
for file in ./usr/bin/skrandel ./usr/share/skrandel/arrows.pcx ./usr/share/skrandel/icons.pcx \
  ./usr/share/applications/skrandel.desktop ./usr/share/man/man6/skrandel.6.gz \
  ./usr/bin/skrandel-server ./usr/lib/systemd/system/skrandel-server.service; do
  grep -qx "$file" "$work/contents" || fail "$file is not in the package"
done
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/man/man6/skrandel.6.gz >"$work/page.gz"
gzip -t "$work/page.gz" || fail "the manual page is not gzipped"
gzip -dc "$work/page.gz" | head -n 1 | grep -q '^\.TH SKRANDEL 6 ' || fail "no page of section 6"
if command -v groff >/dev/null 2>&1; then
  warnings=$(gzip -dc "$work/page.gz" | groff -man -ww -z -Tutf8 2>&1)
  [ -z "$warnings" ] || fail "the manual page warns: $warnings"
fi

[ $failures -eq 0 ] && echo "the package holds the program and its manual page"
exit $failures
