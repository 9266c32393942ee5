#!/bin/sh
# Makes each package twice from the last commit, in two checkouts at other
# paths, one after the other, under another time zone and locale, with
# SOURCE_DATE_EPOCH unset as a packager may leave it, and fails unless the
# two packages are the same bytes.   check_reproducible.sh PRESET...
# (deb, windows: the package presets of CMakePresets.json). The umask is
# 022 in both, as dpkg-buildpackage sets it: CPack gives the .deb's members
# the modes it finds.
set -eu
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset SOURCE_DATE_EPOCH
for preset in "$@"; do
  for build in 1 2; do
    if [ "$build" = 1 ]; then
      source=$work/$preset-1/potencia zone=UTC locale=C
    else
      source=$work/$preset-2/a/longer/path/potencia zone=Pacific/Kiritimati locale=C.UTF-8
    fi
    git clone -q --shared "$repo" "$source"
    (
      cd "$source"
      umask 022
      export TZ="$zone" LC_ALL="$locale"
      cmake --preset "$preset" -DBUILD_TESTING=OFF >/dev/null
      cmake --build --preset "$preset" >/dev/null
      cpack --preset "$preset" -B "$work/$preset-$build.out" >/dev/null
    )
    package=$(find "$work/$preset-$build.out" -maxdepth 1 -name 'potencia*.deb' -o -maxdepth 1 -name 'potencia*.zip')
    cp "$package" "$work/$preset-$build.package"
  done
  if cmp "$work/$preset-1.package" "$work/$preset-2.package"; then
    echo "== $preset: $(basename "$package") is the same in both builds ($(wc -c <"$package") bytes)"
  else
    echo "== $preset: the two builds of $(basename "$package") differ in $(cmp -l "$work/$preset-1.package" \
      "$work/$preset-2.package" | wc -l) bytes"
    exit 1
  fi
done
