#!/bin/sh
# Fails when the exe imports a DLL or a function that the allow-list does not
# name: every import must have been there on Windows NT 4.0.
#   check_imports.sh OBJDUMP EXE ALLOW-LIST
set -u
objdump=$1 exe=$2 allowed=$3
imports=$("$objdump" -p "$exe" | awk '
  /^[ \t]*DLL Name:/ { dll = $3; next }
  dll != "" && /^[ \t]*[0-9a-f]+[ \t]+[0-9]+[ \t]+[A-Za-z_]/ { print dll, $3 }
  /^[ \t]*$/ { dll = "" }')
if [ -z "$imports" ]; then
  echo "no imports found in $exe: is $objdump the right objdump?"
  exit 1
fi
unknown=$(echo "$imports" | while read -r dll name; do
  grep -qix "$dll $name" "$allowed" || echo "$dll $name"
done)
if [ -n "$unknown" ]; then
  echo "imports outside the Windows NT 4.0 allow-list ($allowed):"
  echo "$unknown"
  exit 1
fi
echo "$(echo "$imports" | wc -l) imports, all in the allow-list"
