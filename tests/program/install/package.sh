#!/bin/sh
# The Debian package: the program, its pictures, the desktop entry and the manual page, gzipped
# where man looks for it (the page itself renders without a warning), the board's server
# with its systemd unit, and the replay file type, which the MIME database gives a .skr (by its
# name or its first bytes) and the desktop entry opens.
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
  ./usr/bin/skrandel-server ./usr/lib/systemd/system/skrandel-server.service \
  ./usr/share/mime/packages/skrandel.xml; do
  grep -qx "$file" "$work/contents" || fail "$file is not in the package"
done
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/man/man6/skrandel.6.gz >"$work/page.gz"
gzip -t "$work/page.gz" || fail "the manual page is not gzipped"
gzip -dc "$work/page.gz" | head -n 1 | grep -q '^\.TH SKRANDEL 6 ' || fail "no page of section 6"
if command -v groff >/dev/null 2>&1; then
  warnings=$(gzip -dc "$work/page.gz" | groff -man -ww -z -Tutf8 2>&1)
  [ -z "$warnings" ] || fail "the manual page warns: $warnings"
fi


# The replay type, as the system's MIME database takes it in (into a folder of our own).
mkdir -p "$work/root"
dpkg-deb -x "$deb" "$work/root"
grep -qx 'MimeType=application/x-skrandel-replay;' "$work/root/usr/share/applications/skrandel.desktop" ||
  fail "the desktop entry does not open replays"
grep -qx 'Exec=skrandel %f' "$work/root/usr/share/applications/skrandel.desktop" ||
  fail "the desktop entry does not hand the file on"
if command -v xmllint >/dev/null 2>&1; then
  xmllint --noout "$work/root/usr/share/mime/packages/skrandel.xml" || fail "the MIME type is no XML"
fi
if command -v update-mime-database >/dev/null 2>&1 && command -v gio >/dev/null 2>&1; then
  update-mime-database "$work/root/usr/share/mime" >"$work/mime.log" 2>&1 ||
    fail "update-mime-database refused the type: $(cat "$work/mime.log")"
  printf 'SKRR' >"$work/game.skr"
  printf 'SKRR' >"$work/renamed.bin"
  for file in game.skr renamed.bin; do
    type=$(XDG_DATA_HOME="$work/root/usr/share" XDG_DATA_DIRS="$work/root/usr/share" \
      gio info -a standard::content-type "$work/$file" 2>/dev/null |
      sed -n 's/^ *standard::content-type: //p')
    [ "$type" = application/x-skrandel-replay ] || fail "$file is taken for '$type'"
  done
fi

[ $failures -eq 0 ] && echo "the package holds the program, its manual page and the replay type"
exit $failures
