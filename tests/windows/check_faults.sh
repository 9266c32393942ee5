#!/bin/sh
# The exe's failures under an emulator, each with its named cause and status 1:
# standard output a pipe whose reader has gone, standard output closed, and
# standard input closed.
#   check_faults.sh EMULATOR... PROGRAM
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
printf '2 10\n' >"$work/in"
prefix='potencia: ERRO: '
cr=$(printf '\r')

expect() {  # name, expected status, expected line of standard error
  status=$(cat "$work/status")
  line=$(cat "$work/err")
  if [ "$status" != "$2" ] || [ "$line" != "$prefix$3$cr" ]; then
    echo "FAILED $1: status $status, standard error:"
    od -c "$work/err" | sed 's/^/  /'
    failed=1
  fi
}

# The reader is gone well before the program's first write.
{ sleep 1; "$@" <"$work/in" 2>"$work/err"; echo $? >"$work/status"; } | true
expect "a pipe whose reader has gone" 1 \
  "A SAIDA PADRAO NAO ACEITOU A ESCRITA: O CANAL NAO ESTA CONECTADO (ERROR_PIPE_NOT_CONNECTED)"

"$@" <"$work/in" >&- 2>"$work/err"
echo $? >"$work/status"
expect "a closed standard output" 1 \
  "A SAIDA PADRAO NAO ACEITOU A ESCRITA: HANDLE FECHADO OU INVALIDO (ERROR_INVALID_HANDLE)"

"$@" <&- >/dev/null 2>"$work/err"
echo $? >"$work/status"
expect "a closed standard input" 1 \
  "A LEITURA DA ENTRADA PADRAO FALHOU: OPERACAO INVALIDA NESTE HANDLE (ERROR_INVALID_FUNCTION)"

[ "$failed" -eq 0 ] && echo "windows faults: 3 passed"
exit "$failed"
