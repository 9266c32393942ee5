#!/usr/bin/env bash
# Builds the benchmarks and prints the table of bench/README.md from one
# run: every comparison interleaved (bench/paired.h, bench/process_bench.c),
# their rounds kept raw and turned into figures by bench/table.py. The
# micro-benchmarks run in six passes, spread between the whole runs, and
# each figure pools its rounds from all of them, so that a burst of load on
# a shared host meets some of a figure's rounds, not all.
#   bench/run.sh          the full measurement (under a minute)
#   bench/run.sh --write  the same, and the table replaces the one in
#                         bench/README.md
#   bench/run.sh --smoke  every comparison for a few rounds on small inputs
#                         (CI: it checks that each runs and that both sides
#                         give the same bits, and asserts nothing about time)
set -euo pipefail
cd "$(dirname "$0")/.."
into=()
case "${1:-}" in
  --smoke) one_pass=yes rounds=3 process_rounds=3 stream_rounds=1 bytes=$((16 << 20)) ;;
  --write) one_pass=no rounds=34 process_rounds=501 stream_rounds=11 bytes=$((1 << 30)) into=(--into bench/README.md) ;;
  "") one_pass=no rounds=34 process_rounds=501 stream_rounds=11 bytes=$((1 << 30)) ;;
  *) echo "usage: bench/run.sh [--smoke | --write]" >&2; exit 2 ;;
esac
cmake --preset bench >/dev/null && cmake --build --preset bench >/dev/null
build=build/bench
tools=$build/bench
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The whole runs start both sides from copies in one fresh directory,
# written alike: each side's executable started several per cent slower
# from the build tree than the same bytes copied elsewhere.
mkdir "$scratch/bin"
cp "$build/potencia" "$tools/minimal_dialogue" "$tools/raw_reader" "$scratch/bin/"
bin=$scratch/bin

micro_pass() {
  "$tools/potencia_benchmarks" --rounds="$rounds" --rounds-log="$scratch/rounds.txt" \
    --benchmark_format=json >"$scratch/micro.json"
  if grep -q '"error_occurred": true' "$scratch/micro.json"; then
    echo "a benchmark's two sides differ:" >&2
    grep '"error_message"' "$scratch/micro.json" >&2
    exit 1
  fi
}

process() {  # name, process_bench arguments...
  local name=$1
  shift
  echo "$name $("$tools/process_bench" "$@")" >>"$scratch/process.txt"
}

# Six passes (one for --smoke), spread between the whole runs.
micro_pass
process dialogue dialogue "$process_rounds" $'2 10\n' "$bin/potencia" "$bin/minimal_dialogue"
[ "$one_pass" = yes ] || micro_pass
process white_space_pipe stream "$stream_rounds" "$tools/potencia_feed" "$bytes" ' ' '3 2' "$bin/potencia" "$bin/raw_reader"
[ "$one_pass" = yes ] || micro_pass
process digits_pipe stream "$stream_rounds" "$tools/potencia_feed" "$bytes" '7' ' 1' "$bin/potencia" "$bin/raw_reader"
[ "$one_pass" = yes ] || micro_pass
"$tools/potencia_feed" "$bytes" ' ' '3 2' >"$scratch/white_space"
"$tools/potencia_feed" "$bytes" '7' ' 1' >"$scratch/digits"
process white_space_file file "$stream_rounds" "$scratch/white_space" "$bin/potencia" "$bin/raw_reader"
[ "$one_pass" = yes ] || micro_pass
process digits_file file "$stream_rounds" "$scratch/digits" "$bin/potencia" "$bin/raw_reader"
[ "$one_pass" = yes ] || micro_pass

python3 bench/table.py "${into[@]}" "$scratch/micro.json" "$scratch/process.txt" "$scratch/rounds.txt"
