#!/bin/sh
# Makes the Windows zip of a built tree, unpacks it, checks that it holds the
# stripped exe, README and LICENSE, and runs that exe under Wine through the
# golden dialogues.   check_windows_zip.sh BUILD_DIR
set -eu
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack -G ZIP --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null
zip=$(ls "$work"/out/potencia-*.zip)
echo "== $(basename "$zip")"
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
ls -l "$work/unpacked"
for file in potencia.exe README.md LICENSE; do
  [ -f "$work/unpacked/$file" ] || { echo "missing from the zip: $file"; exit 1; }
done
if i686-w64-mingw32-objdump -t "$work/unpacked/potencia.exe" | grep -q '^\[ *0\]'; then
  echo "potencia.exe in the zip is not stripped"
  exit 1
fi
WINEDEBUG=-all WINEPREFIX="$build/wine" POTENCIA_LINE_END=crlf \
  sh "$here/../golden/check.sh" wine "$work/unpacked/potencia.exe"
