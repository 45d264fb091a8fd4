#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR and checks that every file is where the desktop
# looks for it and passes the desktop's own validators.
set -euo pipefail
build="$1"
dest="$(mktemp -d)"
trap 'rm -rf "$dest"' EXIT
DESTDIR="$dest" cmake --install "$build" --prefix /usr >/dev/null

fail=0
expect() {
  if [ ! -s "$dest/usr/$1" ]; then echo "missing: /usr/$1"; fail=1; fi
}
expect bin/korvelant-capture
# The program itself, which the launcher loads from its own place, and its sounds beside it.
for module in program sound; do
  if ! find "$dest/usr" -path "*/lib*/korvelant-capture/korvelant-capture-$module.so" | grep -q .; then
    echo "missing: the $module module under /usr/lib"; fail=1
  fi
done
expect share/applications/org.korvelant.Capture.desktop
expect share/metainfo/org.korvelant.Capture.metainfo.xml
expect share/man/man1/korvelant-capture.1.gz
# The other languages and their help, beside the program's own.
for file in translations/korvelant_en.qm translations/korvelant_zh_CN.qm Tips.db Tips_en.db \
  Tips_zh_CN.db help/index.html help/en/index.html help/zh_CN/index.html; do
  expect "share/korvelant-capture/$file"
done
expect share/doc/korvelant-capture/copyright
for size in 16 22 24 32 48 64 128 256; do
  icon="share/icons/hicolor/${size}x${size}/apps/org.korvelant.Capture.png"
  expect "$icon"
  if [ -s "$dest/usr/$icon" ]; then
    # A PNG of exactly that size: the width and height of its header.
    dims="$(od -An -tu1 -j16 -N8 "$dest/usr/$icon" | awk '{print $3*256+$4 "x" $7*256+$8}')"
    if [ "$dims" != "${size}x${size}" ]; then echo "$icon is $dims"; fail=1; fi
  fi
done
[ -x "$dest/usr/bin/korvelant-capture" ] || { echo "the program is not executable"; fail=1; }
"$dest/usr/bin/korvelant-capture" --version >/dev/null || { echo "the installed program does not run"; fail=1; }

desktop-file-validate "$dest/usr/share/applications/org.korvelant.Capture.desktop" || fail=1
appstreamcli validate --no-net "$dest/usr/share/metainfo/org.korvelant.Capture.metainfo.xml" \
  >/dev/null || { appstreamcli validate --no-net "$dest/usr/share/metainfo/org.korvelant.Capture.metainfo.xml"; fail=1; }
warnings="$(zcat "$dest/usr/share/man/man1/korvelant-capture.1.gz" | groff -man -Tutf8 -ww -z 2>&1)"
if [ -n "$warnings" ]; then echo "manual page: $warnings"; fail=1; fi
exit $fail
