#!/usr/bin/env bash
# Streams a gigabyte of digits and a gigabyte of white space through a pipe
# into the program, and the same bytes into `cat > /dev/null`: throughput and
# peak resident size of each.   streaming.sh BUILD_DIR [BYTES]
set -euo pipefail
build=${1:-build/bench}
bytes=${2:-1073741824}
feed="$build/bench/potencia_feed"
program="$build/potencia"
peak=$(mktemp)
trap 'rm -f "$peak"' EXIT

measure() {  # label, pattern, suffix, consumer...
  local label=$1 pattern=$2 suffix=$3
  shift 3
  local start end
  start=$(date +%s.%N)
  "$feed" "$bytes" "$pattern" "$suffix" | /usr/bin/time -f '%M' -o "$peak" "$@" >/dev/null
  end=$(date +%s.%N)
  awk -v l="$label" -v b="$bytes" -v s="$start" -v e="$end" -v k="$(cat "$peak")" \
    'BEGIN { printf "%-34s %8.0f MB/s   peak %6d KiB\n", l, b / (e - s) / 1e6, k }'
}

measure "digits: cat > /dev/null" 7 " 1" cat
measure "digits: potencia" 7 " 1" "$program"
measure "white space: cat > /dev/null" " " "2 3" cat
measure "white space: potencia" " " "2 3" "$program"
