#!/bin/sh
# Makes the page's zip of a built wasm tree, unpacks it, checks that it
# holds the page, the module, xterm.js and both licences, runs the unpacked
# module through the golden dialogues under Node, and the browser test on
# the unpacked page: the zip alone must be enough to serve it.
#   check_web_zip.sh BUILD_DIR
set -eu
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack -G ZIP --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null
zip=$(ls "$work"/out/potencia-*-web.zip)
echo "== $(basename "$zip")"
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
page=$(ls -d "$work"/unpacked/potencia-*-web)
ls -l "$page"
for file in index.html potencia.js wasi.js potencia.css potencia.wasm xterm.js xterm.css xterm-LICENSE.txt LICENSE.txt; do
  [ -f "$page/$file" ] || { echo "missing from the zip: $file"; exit 1; }
done
extra=$(cd "$page" && ls | grep -v -x -e index.html -e potencia.js -e wasi.js -e potencia.css -e potencia.wasm \
  -e xterm.js -e xterm.css -e xterm-LICENSE.txt -e LICENSE.txt || true)
[ -z "$extra" ] || { echo "not part of the page: $extra"; exit 1; }
sh "$here/../golden/check.sh" node --no-warnings "$here/../../tools/run_wasi.mjs" "$page/potencia.wasm"
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
POTENCIA_WEB_DIR=$page POTENCIA_NPM_DIR=$build/npm POTENCIA_GOLDEN_CASES=$here/../golden/cases \
  POTENCIA_SCREENSHOT=$work/web-session.png POTENCIA_CHROMIUM=$(cache POTENCIA_CHROMIUM) \
  node "$here/../browser/page_session.mjs"
