#!/bin/sh
# Makes the Windows zip of a built tree, unpacks it, checks that it holds one
# folder with the stripped exe (its version resource from the project's
# version), the read-me and the licence in CR LF, and runs that exe under
# Wine through the golden dialogues.   check_windows_zip.sh BUILD_DIR
set -eu
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
cpack -G ZIP --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null
zip=$(ls "$work"/out/potencia-*.zip)
echo "== $(basename "$zip")"
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
ls -l "$work/unpacked"/*
top=potencia-$version-win32
[ "$(ls "$work/unpacked")" = "$top" ] || { echo "the zip's top level is not the one folder $top"; exit 1; }
folder=$work/unpacked/$top
for file in potencia.exe README.txt LICENSE.txt; do
  [ -f "$folder/$file" ] || { echo "missing from the zip: $file"; exit 1; }
done
for file in README.txt LICENSE.txt; do
  awk '!/\r$/ { bad = 1 } END { exit bad }' "$folder/$file" || { echo "$file has a line without CR LF"; exit 1; }
done
exe=$folder/potencia.exe
if i686-w64-mingw32-objdump -t "$exe" | grep -q '^\[ *0\]'; then
  echo "potencia.exe in the zip is not stripped"
  exit 1
fi
for name in FileVersion ProductVersion; do
  found=$(strings -e l "$exe" | sed -n "/^$name\$/{n;p;q}")
  [ "$found" = "$version" ] || { echo "the exe's $name is '$found', not $version"; exit 1; }
done
WINEDEBUG=-all WINEPREFIX="$build/wine" POTENCIA_LINE_END=crlf \
  sh "$here/../golden/check.sh" wine "$exe"
