#!/bin/sh
# Records the expected output, standard error and exit status of every
# golden dialogue with the given program (the native build): record.sh PROGRAM
set -eu
here=$(dirname "$0")
for input in "$here"/cases/*.in; do
  case=${input%.in}
  status=0
  "$@" <"$input" >"$case.out" 2>"$case.err" || status=$?
  echo "$status" >"$case.status"
done
