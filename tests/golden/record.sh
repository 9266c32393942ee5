#!/bin/sh
# Records the expected output and exit status of every golden dialogue with
# the given program (the native build): record.sh PROGRAM
set -eu
here=$(dirname "$0")
for input in "$here"/cases/*.in; do
  case=${input%.in}
  status=0
  "$@" <"$input" >"$case.out" 2>/dev/null || status=$?
  echo "$status" >"$case.status"
done
