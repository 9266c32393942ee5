#!/bin/sh
# Makes the .deb of a built tree, checks it with lintian (no warning, and
# nothing at the pedantic and informational levels either), unpacks it into
# a scratch root, checks that the changelog and the man page show the
# package's version, and runs the installed program through the golden
# dialogues.   check_deb.sh BUILD_DIR
set -eu
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null
deb=$(ls "$work"/out/potencia_*.deb)
echo "== $(basename "$deb")"
dpkg-deb --info "$deb" | sed -n '/Package:/,$p'
lintian --fail-on error,warning,info,pedantic --pedantic --info --tag-display-limit 0 "$deb"
dpkg-deb -x "$deb" "$work/root"
for file in usr/bin/potencia usr/share/man/man1/potencia.1.gz usr/share/doc/potencia/copyright \
            usr/share/doc/potencia/changelog.gz; do
  [ -f "$work/root/$file" ] || { echo "missing from the package: $file"; exit 1; }
done
version=$(dpkg-deb --field "$deb" Version)
zcat "$work/root/usr/share/doc/potencia/changelog.gz" | head -1 | grep -F "potencia ($version) " >/dev/null ||
  { echo "the changelog's first entry is not version $version"; exit 1; }
zcat "$work/root/usr/share/man/man1/potencia.1.gz" | grep -F ".TH POTENCIA 1 " | grep -F "\"potencia $version\"" >/dev/null ||
  { echo "the man page's header does not show version $version"; exit 1; }
sh "$here/../golden/check.sh" "$work/root/usr/bin/potencia"
