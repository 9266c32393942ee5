#!/usr/bin/env bash
# Times the whole dialogue, start to end, against the minimal C program:
# through a pipe, and with standard output a file. Prints each ratio.
#   dialogue.sh BUILD_DIR
set -euo pipefail
build=${1:-build/bench}
program="$build/potencia"
minimal="$build/bench/minimal_dialogue"
out=$(mktemp)
json=$(mktemp)
trap 'rm -f "$out" "$json"' EXIT

compare() {  # label, redirection
  hyperfine --warmup "${WARMUP:-50}" --runs "${RUNS:-1000}" --export-json "$json" \
    "printf '2 10\\n' | $program $2" "printf '2 10\\n' | $minimal $2" >/dev/null 2>&1
  python3 - "$json" "$1" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
ours, floor = results[0]["mean"], results[1]["mean"]
print(f"{sys.argv[2]:<28} potencia {ours*1e3:7.3f} ms   minimal C {floor*1e3:7.3f} ms   ratio {ours/floor:5.2f}")
PY
}

compare "dialogue through a pipe" ""
compare "dialogue into a file" "> $out"
