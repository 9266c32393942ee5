#!/bin/sh
# Runs every golden dialogue with the given command (an emulator may come
# first) twice: from a file into a file, and from a pipe into a pipe; the
# output must equal the recorded bytes and the status the recorded one.
#   check.sh [EMULATOR...] PROGRAM
set -u
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
for input in "$here"/cases/*.in; do
  case=${input%.in}
  name=$(basename "$case")
  expected_status=$(cat "$case.status")
  status=0
  "$@" <"$input" >"$work/file.out" 2>"$work/err" || status=$?
  if [ "$status" = "$expected_status" ] && cmp -s "$work/file.out" "$case.out"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED $name (file): status $status, expected $expected_status"
  fi
  status=$( { cat "$input" | "$@" 2>"$work/err"; echo $? >"$work/status"; } | cat >"$work/pipe.out"; cat "$work/status")
  if [ "$status" = "$expected_status" ] && cmp -s "$work/pipe.out" "$case.out"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED $name (pipe): status $status, expected $expected_status"
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
