#!/bin/sh
# The man page passes groff's and mandoc's checks without a message, and
# fits in 80 columns as man renders it at MANWIDTH=80.
#   check_man_page.sh GROFF MANDOC PAGE
set -eu
groff=$1 mandoc=$2 page=$3
lint=$("$groff" -man -ww -z "$page" 2>&1 && "$mandoc" -Tlint -W style "$page" 2>&1) || lint="$lint (failed)"
if [ -n "$lint" ]; then
  echo "$lint"
  exit 1
fi
rendered=$(mktemp)
trap 'rm -f "$rendered"' EXIT
# Bold and underlined characters are overstruck in groff's ASCII output.
"$groff" -man -Tascii -rLL=80n -rLT=80n "$page" | sed 's/.\x08//g' >"$rendered"
lines=$(wc -l <"$rendered")
[ "$lines" -gt 50 ] || { echo "the page rendered in only $lines lines"; exit 1; }
awk 'length > 80 { print "wider than 80 columns: " $0; wide = 1 } END { exit wide }' "$rendered"
