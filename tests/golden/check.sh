#!/bin/sh
# Runs every golden dialogue with the given command (an emulator may come
# first) twice: from a file into a file, and from a pipe into a pipe. Standard
# output must equal the recorded bytes, the status the recorded one, and
# standard error the recorded lines (with CR LF line ends where
# POTENCIA_LINE_END is crlf, as on Windows). A difference is shown as the
# first differing byte and both texts escaped.
#   check.sh [EMULATOR...] PROGRAM
set -u
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

show() {  # a file's bytes, escaped as C does; sed marks the end of each line, and of the text, with $
  LC_ALL=C sed -n 'l 0' "$1" 2>/dev/null | tr -d '\n' || LC_ALL=C sed -n l "$1"
  echo
}

compare() {  # name, what, actual file, expected file
  if cmp -s "$3" "$4"; then return 0; fi
  echo "FAILED $1: $2 differs: $(cmp "$3" "$4" 2>&1 | sed 's/^[^ ]* [^ ]* //')"
  printf '  got:      '; show "$3"
  printf '  expected: '; show "$4"
  return 1
}

check() {  # name, how, status, expected status, case
  ok=0
  if [ "$3" != "$4" ]; then
    echo "FAILED $1 ($2): status $3, expected $4"
    ok=1
  fi
  compare "$1 ($2)" "standard output" "$work/out" "$5.out" || ok=1
  compare "$1 ($2)" "standard error" "$work/err" "$work/expected.err" || ok=1
  if [ "$ok" -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
}

# Wine's own client, not the program, sometimes loses its server
# ("wine client error:0: recvmsg: Connection reset by peer"); such a run is
# repeated once. Nothing the program writes starts that way.
wine_failed() { grep -q '^wine client error' "$work/err"; }

for input in "$here"/cases/*.in; do
  case=${input%.in}
  name=$(basename "$case")
  expected_status=$(cat "$case.status")
  if [ "${POTENCIA_LINE_END:-lf}" = crlf ]; then
    sed 's/$/\r/' "$case.err" >"$work/expected.err"
  else
    cp "$case.err" "$work/expected.err"
  fi
  for attempt in 1 2; do
    status=0
    "$@" <"$input" >"$work/out" 2>"$work/err" || status=$?
    wine_failed || break
  done
  check "$name" file "$status" "$expected_status" "$case"
  for attempt in 1 2; do
    status=$( { cat "$input" | "$@" 2>"$work/err"; echo $? >"$work/status"; } | cat >"$work/out"; cat "$work/status")
    wine_failed || break
  done
  check "$name" pipe "$status" "$expected_status" "$case"
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
