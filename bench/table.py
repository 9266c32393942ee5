#!/usr/bin/env python3
"""Prints the table of bench/README.md from one run of bench/run.sh: the
micro-benchmarks' JSON (Google Benchmark: which comparisons ran, and the
errors of those whose two sides differ), the rounds log of paired.h, whose
rounds of every pass are pooled, and the process harness's lines of raw
rounds. Every figure is computed here and only here: each ratio is the
median of the per-round ratios, with the 10th to 90th percentile as its
spread, each time the median of its rounds; a target holds when the median
meets it. With --into FILE the table also replaces the one in FILE, between
its two marker lines.

    table.py [--into FILE] MICRO_JSON PROCESS_LINES ROUNDS_LOG
"""
import datetime
import json
import os
import platform
import subprocess
import sys


def machine():
    model = "unknown processor"
    try:
        with open("/proc/cpuinfo") as info:
            for line in info:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    try:
        compiler = subprocess.run(["c++", "--version"], capture_output=True, text=True).stdout.splitlines()[0]
    except (OSError, IndexError):
        compiler = "unknown compiler"
    return f"{model}, {os.cpu_count()} logical cores, Linux {platform.release()}, {compiler}"


def micro(path):
    figures = {}
    for entry in json.load(open(path))["benchmarks"]:
        name = entry.get("run_name", entry["name"]).split("/iterations:")[0]
        if entry.get("error_occurred"):
            figures[name] = {"error": entry.get("error_message", "error")}
        else:
            figures[name] = entry
    return figures


def percentile(values, fraction):
    """Linear between the two nearest ranks."""
    values = sorted(values)
    place = fraction * (len(values) - 1)
    below = int(place)
    above = min(below + 1, len(values) - 1)
    return values[below] + (values[above] - values[below]) * (place - below)


def figures_of(rounds, unit):
    """The median ratio and its spread, and each side's median time, from
    the rounds' series "ratio", "ours_UNIT" and "theirs_UNIT"."""
    figures = {"ratio": percentile(rounds["ratio"], 0.5), "ratio_p10": percentile(rounds["ratio"], 0.1),
               "ratio_p90": percentile(rounds["ratio"], 0.9)}
    for side in ("ours", "theirs"):
        figures[f"{side}_{unit}"] = percentile(rounds[f"{side}_{unit}"], 0.5)
    return figures


def pool_rounds(path, figures):
    pooled = {}
    for line in open(path):
        name, series, *values = line.split()
        pooled.setdefault(name, {}).setdefault(series, []).extend(float(value) for value in values)
    for name, series in pooled.items():
        entry = figures.get(name)
        if entry is None or "error" in entry:
            continue
        entry.update(figures_of(series, "ns"))


def process(path):
    """The harness's rounds as figures: medians, the ratio's spread, and the
    bytes per second of each side's median run."""
    figures = {}
    for line in open(path):
        name, *fields = line.split()
        raw = {key: [float(value) for value in values.split(",")]
               for key, values in (field.split("=") for field in fields)}
        entry = figures_of(raw, "s")
        entry["ours_peak_kib"] = raw["ours_peak_kib"][0]
        entry["theirs_peak_kib"] = raw["theirs_peak_kib"][0]
        if "bytes" in raw:
            entry["ours_bytes_per_s"] = raw["bytes"][0] / entry["ours_s"]
            entry["theirs_bytes_per_s"] = raw["bytes"][0] / entry["theirs_s"]
        figures[name] = entry
    return figures


def ns(value):
    return f"{value:.1f} ns" if value >= 10 else f"{value:.2f} ns"


def main():
    arguments = sys.argv[1:]
    into = None
    if arguments[:1] == ["--into"]:
        into, arguments = arguments[1], arguments[2:]
    if len(arguments) != 3:
        sys.exit(__doc__)
    micro_figures = micro(arguments[0])
    pool_rounds(arguments[2], micro_figures)
    process_figures = process(arguments[1])
    rows = []

    def micro_row(what, name, beside, target=None):
        entry = micro_figures.get(name)
        if entry is None or ("error" not in entry and "ratio" not in entry):
            return
        if "error" in entry:
            rows.append((what, "", beside, "not measured: " + entry["error"], "", "", ""))
            return
        ratio = entry["ratio"]
        holds = "" if target is None else ("yes" if ratio <= target else "no")
        rows.append((what, ns(entry["ours_ns"]), f"{beside} {ns(entry['theirs_ns'])}", f"{ratio:.2f}",
                     f"{entry['ratio_p10']:.2f}-{entry['ratio_p90']:.2f}",
                     "" if target is None else f"at most {target:g}", holds))

    for op, label in (("multiply", "multiply"), ("add", "add (mixed signs, close exponents)"), ("divide", "divide")):
        latency_target, throughput_target = (1.0, 1.0) if op == "divide" else (2.5, 1.5)
        micro_row(f"80-bit {label}, latency", f"{op}/latency/x87_registers", "x87 in registers", latency_target)
        micro_row(f"80-bit {label}, latency", f"{op}/latency/x87_memory", "x87, loads and store")
        instruction = {"multiply": "one mul alone", "divide": "one divq alone"}.get(op)
        if instruction:
            micro_row(f"{instruction} (the software's floor), latency", f"{op}/floor/x87_registers",
                      "x87 in registers")
        micro_row(f"80-bit {label}, throughput", f"{op}/throughput/x87_registers", "x87 in registers")
        micro_row(f"80-bit {label}, throughput", f"{op}/throughput/x87_memory", "x87, loads and store",
                  throughput_target)
        if op == "add":
            # The same sums' cost without their mispredicted branches: operands that all take one path.
            micro_row("80-bit add (same signs, exponents 8 to 60 apart: one path), throughput",
                      "add/throughput_one_path/x87_memory", "x87, loads and store")
            # The add's other form, with no branch on the operands' values: the mixed sums
            # without mispredictions, and the chain without predictions.
            micro_row("80-bit add without branches (mixed signs, close exponents), latency",
                      "add_without_branches/latency/x87_registers", "x87 in registers")
            micro_row("80-bit add without branches (mixed signs, close exponents), throughput",
                      "add_without_branches/throughput/x87_memory", "x87, loads and store")
    micro_row("power loop, n = 2147483647", "power/x87/2147483647", "x87 twice-rounded loop", 1.0)
    micro_row("power loop, n = 1000", "power/x87/1000", "x87 twice-rounded loop", 1.5)
    micro_row("power loop, n = 2147483647", "power/plain_double/2147483647", "plain binary64 (floor)")
    micro_row("power loop, n = 1000", "power/plain_double/1000", "plain binary64 (floor)")
    micro_row("real-number read, texts up to 20 characters", "read_real/fast_float", "fast_float", 2.0)
    micro_row("real-number read", "read_real/from_chars", "std::from_chars")
    micro_row("real-number read", "read_real/strtod", "strtod")
    micro_row("whole-number read", "read_whole/strtol", "strtol(..., 0)")
    micro_row("rendering", "render/to_chars", "std::to_chars(general, 6)", 1.0)
    micro_row("rendering", "render/snprintf", 'snprintf("%.6g")')

    dialogue = process_figures.get("dialogue")
    if dialogue:
        rows.append(("whole dialogue through pipes", f"{dialogue['ours_s'] * 1e6:.0f} us",
                     f"static minimal C {dialogue['theirs_s'] * 1e6:.0f} us", f"{dialogue['ratio']:.2f}",
                     f"{dialogue['ratio_p10']:.2f}-{dialogue['ratio_p90']:.2f}", "at most 1.05",
                     "yes" if dialogue["ratio"] <= 1.05 else "no"))
        peak = dialogue["ours_peak_kib"]
        rows.append(("peak resident size, whole dialogue", f"{peak:.0f} KiB",
                     f"static minimal C {dialogue['theirs_peak_kib']:.0f} KiB", "", "", "under 1024 KiB",
                     "yes" if peak < 1024 else "no"))
    for name, label in (("white_space_pipe", "a GiB of white space through a pipe"),
                        ("digits_pipe", "a GiB of digits through a pipe")):
        entry = process_figures.get(name)
        if entry:
            # The time ratio's inverse is the throughput ratio; its spread inverts too.
            rows.append((label, f"{entry['ours_bytes_per_s'] / 1e9:.2f} GB/s",
                         f"static raw reader {entry['theirs_bytes_per_s'] / 1e9:.2f} GB/s",
                         f"{1 / entry['ratio']:.2f}", f"{1 / entry['ratio_p90']:.2f}-{1 / entry['ratio_p10']:.2f}",
                         "at least 0.9 (throughput)", "yes" if 1 / entry["ratio"] >= 0.9 else "no"))
    for name, label in (("white_space_file", "a GiB of white space from a cached file"),
                        ("digits_file", "a GiB of digits from a cached file")):
        entry = process_figures.get(name)
        if entry:
            rate = entry["ours_bytes_per_s"] / 1e9
            rows.append((label, f"{rate:.2f} GB/s", f"static raw reader {entry['theirs_bytes_per_s'] / 1e9:.2f} GB/s",
                         f"{1 / entry['ratio']:.2f}", f"{1 / entry['ratio_p90']:.2f}-{1 / entry['ratio_p10']:.2f}",
                         "at least 4 GB/s", "yes" if rate >= 4 else "no"))
    streaming_peak = max((entry["ours_peak_kib"] for name, entry in process_figures.items() if name != "dialogue"),
                         default=None)
    if streaming_peak is not None:
        rows.append(("peak resident size, streaming", f"{streaming_peak:.0f} KiB", "", "", "", "", ""))

    lines = [f"Measured {datetime.date.today().isoformat()} on {machine()}.", "",
             "| what | potencia | beside it | ratio | spread (p10-p90) | target | holds |",
             "|---|---|---|---|---|---|---|"]
    lines += ["| " + " | ".join(row) + " |" for row in rows]
    table = "\n".join(lines) + "\n"
    print(table, end="")
    if into:
        write_into(into, table)


BEGIN = "<!-- the table from bench/run.sh --write: begin -->"
END = "<!-- the table from bench/run.sh --write: end -->"


def write_into(path, table):
    """Replaces what stands between the marker lines of `path` with `table`."""
    text = open(path).read()
    head, found, rest = text.partition(BEGIN + "\n")
    _, found_end, tail = rest.partition(END + "\n")
    if not found or not found_end:
        sys.exit(f"table.py: {path} lacks the lines {BEGIN} and {END}")
    with open(path, "w") as out:
        out.write(head + BEGIN + "\n" + table + END + "\n" + tail)


main()
