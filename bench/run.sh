#!/usr/bin/env bash
# Builds the benchmarks and makes every figure of the README's Performance
# table: the micro-benchmarks with their ratios, the whole dialogue against
# the minimal C program, and streaming through a pipe.
#   bench/run.sh          full measurement
#   bench/run.sh --smoke  each benchmark once, briefly (CI)
set -euo pipefail
cd "$(dirname "$0")/.."
smoke=${1:-}
cmake --preset bench >/dev/null && cmake --build --preset bench >/dev/null
build=build/bench
json=$(mktemp)
trap 'rm -f "$json"' EXIT

if [ "$smoke" = "--smoke" ]; then
  "$build/bench/potencia_benchmarks" --benchmark_min_time=0.001 --benchmark_format=json >"$json"
  WARMUP=2 RUNS=5 bash bench/dialogue.sh "$build"
  bash bench/streaming.sh "$build" $((16 << 20))
else
  # The fastest of several repetitions: other load on the machine only ever slows a run down.
  "$build/bench/potencia_benchmarks" --benchmark_min_time=0.2 --benchmark_repetitions=9 --benchmark_format=json >"$json"
  bash bench/dialogue.sh "$build"
  bash bench/streaming.sh "$build"
fi
python3 - "$json" <<'PY'
import json, sys
times = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type", "iteration") != "iteration":
        continue
    name = b.get("run_name", b["name"])
    times[name] = min(times.get(name, float("inf")), b["real_time"])
def row(label, ours, other):
    if ours in times and other in times:
        print(f"{label:<40} {times[ours]:8.1f} ns vs {times[other]:8.1f} ns   ratio {times[ours] / times[other]:5.2f}")
for op in ("multiply", "add", "divide", "narrow_to_double"):
    row(f"{op}: software / x87", f"{op}/software", f"{op}/x87")
row("render: potencia / snprintf %.6g", "render/potencia", "render/snprintf")
row("render: potencia / to_chars", "render/potencia", "render/to_chars")
row("read_real: potencia / strtod", "read_real/potencia", "read_real/strtod")
row("read_real: potencia / from_chars", "read_real/potencia", "read_real/from_chars")
row("read_whole: potencia / strtol", "read_whole/potencia", "read_whole/strtol")
for n in ("1", "1000", "2147483647"):
    if f"raise/{n}" in times:
        print(f"{'raise, exponent ' + n:<40} {times['raise/' + n]:8.1f} ns")
PY
