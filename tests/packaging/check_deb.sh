#!/bin/sh
# Makes the .deb of a built tree, checks it with lintian (no errors),
# unpacks it into a scratch root, and runs the installed program through the
# golden dialogues.   check_deb.sh BUILD_DIR
set -eu
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null
deb=$(ls "$work"/out/potencia_*.deb)
echo "== $(basename "$deb")"
dpkg-deb --info "$deb" | sed -n '/Package:/,$p'
lintian --fail-on error --tag-display-limit 0 "$deb"
dpkg-deb -x "$deb" "$work/root"
for file in usr/bin/potencia usr/share/man/man1/potencia.1.gz usr/share/doc/potencia/copyright \
            usr/share/doc/potencia/changelog.gz; do
  [ -f "$work/root/$file" ] || { echo "missing from the package: $file"; exit 1; }
done
sh "$here/../golden/check.sh" "$work/root/usr/bin/potencia"
