#!/usr/bin/env python3
"""Mutation testing of src/: one small change at a time, then the suite.

Each mutant changes one token of one line: a comparison (< <= > >= == !=)
into its neighbour or its negation, && into || and back, a shift into the
other shift, + into - and back (+= and -= too), ++ into -- and back, true
into false and back, an integer constant by one up or down, a hexadecimal
constant's lowest set bit (and, for a constant of one repeated byte, every
byte by one up or down, the lanes of a word-at-a-time mask), the condition
of an if or while into its negation, or deletes a statement; or it swaps the
labels of two adjacent cases of a switch (their bodies trade places), the
one change that spans two lines. A mutant that does not compile is dropped. For the others the suite runs in
stages, cheapest first, and stops at the first failing stage; a mutant that
passes every stage survives and is listed with its change, for a person to
judge: equivalent (no input can tell), or a case the suite misses.

    tools/mutate.py [--jobs N] [--work DIR] [--only FILE[:LINE]]... [--list]

Results go to DIR/results.tsv (file, line, change, outcome) and the
survivors to DIR/survivors.txt, each with its verdict from
tools/mutation_verdicts.py or NOT JUDGED; DIR/kills.log keeps the end of what each
killing stage wrote, to tell a real kill from a stage that broke. A full pass of src/ takes about half an hour
on 15 cores with 14 workers. It needs python3, cmake, ninja, g++ and GoogleTest.
"""

import argparse
import concurrent.futures
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import threading

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# The stages of the suite, as commands run in the build tree; the gigabyte
# streams are left out for time.
STAGES = [
    ["sh", "{src}/tests/golden/check.sh", "./potencia"],
    ["./tests/potencia_tests", "--gtest_brief=1"],
    ["./tests/potencia_end_to_end_tests", "--gtest_brief=1"],
    ["./tests/potencia_slow_tests", "--gtest_brief=1"],
    ["./tests/potencia_x87_tests", "--gtest_brief=1", "--gtest_filter=*ExtendedAgainstX87*"],
    ["./tests/potencia_x87_tests", "--gtest_brief=1", "--gtest_filter=ModelTest.*"],
    ["./tests/potencia_exhaustive", "reads", "4"],
    ["./tests/potencia_exhaustive", "power", "12", "256"],
]
# A stage takes seconds; one that takes this long is a mutant that loops.
STAGE_TIMEOUT = 40
TARGETS = ["potencia", "potencia_tests", "potencia_end_to_end_tests", "potencia_slow_tests", "potencia_x87_tests",
           "potencia_exhaustive"]
# A mutant can make the compiler evaluate a constant table without end (a
# loop that no longer stops): one such compile once took 22 GiB. Each
# compile gets this much address space and time; a mutant past either
# counts as one that does not compile.
COMPILE_MEMORY = 3 << 30
COMPILE_TIMEOUT = 300


def copy_if_changed(source, target):
    with open(source, "rb") as new:
        content = new.read()
    try:
        with open(target, "rb") as old:
            if old.read() == content:
                return target
    except OSError:
        pass
    with open(target, "wb") as out:
        out.write(content)
    shutil.copymode(source, target)
    return target


def load_verdicts():
    """The judged survivors in tools/mutation_verdicts.py, if it is there."""
    path = os.path.join(ROOT, "tools", "mutation_verdicts.py")
    if not os.path.exists(path):
        return {}
    namespace = {}
    exec(compile(open(path).read(), path, "exec"), namespace)
    return namespace["V"]


def verdict_of(verdicts, relative, change, original):
    """The best-matching verdict for a survivor: the same file, a change that
    begins with the key's change, and the key's text in the original line."""
    best = None
    for key, verdict in verdicts.items():
        text = key[2] if len(key) > 2 else ""
        if key[0] != relative or not change.startswith(key[1]) or text not in original:
            continue
        if best is None or len(key[1]) + len(text) > best[0]:
            best = (len(key[1]) + len(text), verdict)
    return best[1] if best else ("NOT JUDGED", "judge it, and add the verdict to tools/mutation_verdicts.py")


def limit_compile_memory():
    resource.setrlimit(resource.RLIMIT_AS, (COMPILE_MEMORY, COMPILE_MEMORY))

SWAPS = [
    (r"<=", ["<", ">"]),
    (r">=", [">", "<"]),
    (r"==", ["!="]),
    (r"!=", ["=="]),
    (r"&&", ["||"]),
    (r"\|\|", ["&&"]),
    (r"<<", [">>"]),
    (r">>", ["<<"]),
    (r"(?<![<>=!-])<(?![<=])", ["<=", ">"]),
    (r"(?<![<>=-])>(?![>=])", [">=", "<"]),
    (r"\+\+", ["--"]),
    (r"--", ["++"]),
    # A lone + or - (binary, unary or compound), not an exponent's sign
    # (1e-5, 0x1p-3) nor part of ->.
    (r"(?<![+\-])(?<!\d[eEpP])\+(?![+])", ["-"]),
    (r"(?<![+\-])(?<!\d[eEpP])-(?![\->])", ["+"]),
    (r"\btrue\b", ["false"]),
    (r"\bfalse\b", ["true"]),
]
INTEGER = re.compile(r"(?<![\w.])(0[xX][0-9A-Fa-f']+|\d[\d']*)([uUlL]*)(?![\w.])")


def code_part(line):
    """The line up to a comment, and whether it is code at all."""
    stripped = line.strip()
    if not stripped or stripped.startswith(("//", "#", "*", "/*")):
        return ""
    return line.split("//")[0]


def deletable(code):
    """A statement whose deletion still leaves code: an assignment, an
    increment or a call, alone on its line."""
    stripped = code.strip()
    if not stripped.endswith(";") or re.match(r"(return|case|default|break|continue|using|static_assert)\b", stripped):
        return False
    return bool(re.search(r"[^=!<>]=[^=]|\+\+|--|^[\w:.>-]+(\[.*\])?\(.*\);$", stripped))


def hex_changes(value, width):
    """The hexadecimal operator's values: the lowest set bit cleared, and for
    a constant of one byte repeated over the whole word, every byte one up
    and one down."""
    changes = []
    if value & (value - 1):  # more than one bit: else the same as one down
        changes.append(value & (value - 1))
    size = (width + 1) // 2
    if size > 1:
        lane = value & 0xFF
        repeated = sum(lane << (8 * i) for i in range(size))
        if value == repeated:
            for moved in (lane + 1, lane - 1):
                if 0 <= moved <= 0xFF:
                    changes.append(sum(moved << (8 * i) for i in range(size)))
    return changes


def condition_span(code, opening):
    """The start and end of the condition inside the parenthesis at
    `opening`, past an init-statement; None when it does not close on the
    line."""
    depth = 0
    start = opening + 1
    for at in range(opening, len(code)):
        if code[at] == "(":
            depth += 1
        elif code[at] == ")":
            depth -= 1
            if depth == 0:
                return start, at
        elif code[at] == ";" and depth == 1:
            start = at + 1
    return None


CONDITION = re.compile(r"\b(if|while)\s*\(")
CASE_LABEL = re.compile(r"^(\s*)((?:case\s+[^:]+?|default)\s*:)(?!:)")


def swapped_cases(lines):
    """Two adjacent case labels of a switch, exchanged: each body now runs
    for the other's value. Only labels are moved, so lines with string
    literals qualify (their texts are not changed)."""
    for number in range(1, len(lines)):
        first, second = lines[number - 1], lines[number]
        a, b = CASE_LABEL.match(first), CASE_LABEL.match(second)
        if not a or not b or a.group(2) == b.group(2) or not code_part(first) or not code_part(second):
            continue
        swapped_first = a.group(1) + b.group(2) + first[a.end():]
        swapped_second = b.group(1) + a.group(2) + second[b.end():]
        yield number, f"swap cases {a.group(2)} {b.group(2)}", swapped_first + "\n" + swapped_second


def mutants_of(text):
    """(line number, change, replacement) for every mutant of `text`; the
    replacement stands for as many lines as it has."""
    lines = text.split("\n")
    yield from swapped_cases(lines)
    for number, line in enumerate(lines, 1):
        code = code_part(line)
        if not code or '"' in code:  # string literals would only change texts
            continue
        seen = set()
        for pattern, replacements in SWAPS:
            for match in re.finditer(pattern, code):
                for replacement in replacements:
                    key = (match.start(), replacement)
                    if key not in seen:
                        seen.add(key)
                        mutated = line[:match.start()] + replacement + line[match.end():]
                        yield number, f"{match.group(0)} -> {replacement} @{match.start()}", mutated
        for match in INTEGER.finditer(code):
            literal, suffix = match.group(1), match.group(2)
            digits = literal.replace("'", "")
            hexadecimal = digits.lower().startswith("0x")
            value = int(digits, 16) if hexadecimal else int(digits, 10)
            changes = [value + 1, value - 1]
            if hexadecimal:
                changes += [c for c in hex_changes(value, len(digits) - 2) if c not in changes]
            for changed in changes:
                if changed < 0:
                    continue
                new = f"0x{changed:X}" if hexadecimal else str(changed)
                mutated = line[:match.start()] + new + suffix + line[match.end():]
                yield number, f"{literal} -> {new} @{match.start()}", mutated
        for match in CONDITION.finditer(code):
            if re.match(r"\s*constexpr", code[match.end():]):
                continue
            span = condition_span(code, match.end() - 1)
            if span is None:
                continue
            start, end = span
            condition = code[start:end].strip()
            if not condition:
                continue
            mutated = line[:start] + (" " if code[start] == " " else "") + f"!({condition})" + line[end:]
            yield number, f"{match.group(1)} negated @{match.start()}", mutated
        if deletable(code):
            yield number, "delete statement", ""


class Worker:
    def __init__(self, index, work):
        self.tree = os.path.join(work, f"tree{index}")
        # A tree from an earlier pass is brought up to date: the tests may
        # have changed since, and a pass that was stopped may have left a
        # mutant in place. A file is rewritten only where it differs, with a
        # fresh time: a copy with the source's older time would leave the
        # objects of the tree's last mutant looking current to the build.
        shutil.copytree(ROOT, self.tree, ignore=shutil.ignore_patterns("build", ".git", "mutation", "__pycache__"),
                        dirs_exist_ok=True, copy_function=copy_if_changed)
        self.build = os.path.join(self.tree, "build", "mutation")
        subprocess.run(["cmake", "-S", self.tree, "-B", self.build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                        "-DCMAKE_CXX_FLAGS_RELEASE=-O1", "-DPOTENCIA_WARNINGS_AS_ERRORS=OFF"], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.compile()

    def compile(self):
        # Two compile jobs per worker: the workers already fill the machine,
        # and more at once would exhaust its memory (the test sources are big).
        build = subprocess.Popen(["ninja", "-C", self.build, "-j", "2", *TARGETS], stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL, start_new_session=True, preexec_fn=limit_compile_memory)
        try:
            return build.wait(timeout=COMPILE_TIMEOUT) == 0
        except subprocess.TimeoutExpired:
            os.killpg(build.pid, signal.SIGKILL)
            build.wait()
            return False

    def kill_strays(self):
        """Kills what a stage left running from this tree's build: tests
        start the program in sessions of its own, out of the stage's group."""
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                if os.readlink(f"/proc/{pid}/exe").startswith(self.build + os.sep):
                    os.kill(int(pid), signal.SIGKILL)
            except OSError:
                pass

    last_kill = ""

    def run(self, relative, text, number, mutated):
        path = os.path.join(self.tree, relative)
        lines = text.split("\n")
        replacement = mutated.split("\n")
        lines[number - 1:number - 1 + len(replacement)] = replacement
        with open(path, "w") as out:
            out.write("\n".join(lines))
        try:
            if not self.compile():
                return "uncompilable"
            for stage, command in enumerate(STAGES):
                command = [part.format(src=self.tree) for part in command]
                # Its own process group, so that a mutant that loops is
                # stopped with every child the stage started.
                log = open(os.path.join(self.build, "stage.log"), "w+b")
                stage_process = subprocess.Popen(command, cwd=self.build, stdout=log, stderr=subprocess.STDOUT,
                                                 start_new_session=True)
                try:
                    returncode = stage_process.wait(timeout=STAGE_TIMEOUT)
                except subprocess.TimeoutExpired:
                    os.killpg(stage_process.pid, signal.SIGKILL)
                    stage_process.wait()
                    return f"killed by stage {stage} (timeout)"
                finally:
                    try:
                        os.killpg(stage_process.pid, signal.SIGKILL)
                    except ProcessLookupError:
                        pass
                    self.kill_strays()
                if returncode != 0:
                    # What the stage said, to tell a real kill from a stage that broke.
                    log.seek(0)
                    self.last_kill = log.read()[-3000:].decode(errors="replace")
                    log.close()
                    return f"killed by stage {stage}"
                log.close()
            return "SURVIVED"
        finally:
            with open(path, "w") as out:
                out.write(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) - 1))
    parser.add_argument("--work", default=os.path.join(ROOT, "build", "mutation"))
    parser.add_argument("--only", action="append", default=[], help="FILE or FILE:LINE under src/")
    parser.add_argument("--list", action="store_true", help="list the mutants, run nothing")
    parser.add_argument("--resume", action="store_true", help="keep DIR/results.tsv and run only the mutants it lacks")
    args = parser.parse_args()
    # The stages run inside the build trees: a relative DIR would name another place there.
    args.work = os.path.abspath(args.work)

    sources = sorted(
        os.path.relpath(os.path.join(folder, name), ROOT)
        for folder, _, names in os.walk(os.path.join(ROOT, "src"))
        for name in names
        if name.endswith((".cpp", ".h"))
    )
    # Only what a Linux build compiles: a mutant of another system's layer
    # cannot change the programs the stages run.
    sources = [s for s in sources if "platform_windows" not in s and "platform_wasi" not in s]
    wanted = [only.split(":") for only in args.only]
    jobs = []
    for relative in sources:
        text = open(os.path.join(ROOT, relative)).read()
        for number, change, mutated in mutants_of(text):
            if wanted and not any(relative.endswith(w[0]) and (len(w) == 1 or int(w[1]) == number) for w in wanted):
                continue
            jobs.append((relative, text, number, change, mutated))
    if args.list:
        for relative, _, number, change, _ in jobs:
            print(f"{relative}:{number}: {change}")
        print(f"{len(jobs)} mutants")
        return 0

    os.makedirs(args.work, exist_ok=True)
    results = os.path.join(args.work, "results.tsv")
    done_before = []
    if args.resume and os.path.exists(results):
        done_before = [line.rstrip("\n").split("\t") for line in open(results) if line.strip()]
        finished = {(row[0], int(row[1]), row[2]) for row in done_before}
        jobs = [job for job in jobs if (job[0], job[2], job[3]) not in finished]
    print(f"{len(jobs)} mutants, {args.jobs} workers", flush=True)
    workers = []
    # The first builds of the trees, four at a time, for the machine's memory.
    with concurrent.futures.ThreadPoolExecutor(min(4, args.jobs)) as pool:
        workers = list(pool.map(lambda i: Worker(i, args.work), range(args.jobs)))
    free = list(workers)
    lock = threading.Condition()

    def run(job):
        relative, text, number, change, mutated = job
        with lock:
            while not free:
                lock.wait()
            worker = free.pop()
        try:
            outcome = worker.run(relative, text, number, mutated)
            if outcome.startswith("killed") and not outcome.endswith("(timeout)"):
                with lock:
                    kills.write(f"== {relative}:{number}: {change}: {outcome}\n{worker.last_kill}\n")
                    kills.flush()
            return job, outcome
        finally:
            with lock:
                free.append(worker)
                lock.notify()

    counts = {}
    survivors = []
    verdicts = load_verdicts()
    kills = open(os.path.join(args.work, "kills.log"), "a" if args.resume else "w")
    for row in done_before:
        kind = row[3].split(" (")[0]
        counts[kind] = counts.get(kind, 0) + 1
        if row[3] == "SURVIVED":
            kind, why = verdict_of(verdicts, row[0], row[2], row[4])
            survivors.append(f"{row[0]}:{row[1]}: {row[2]}\n    {row[4]}\n    {row[5]}\n    {kind}: {why}\n")
    with open(results, "a" if args.resume else "w") as out, concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for done, (job, outcome) in enumerate(pool.map(run, jobs), 1):
            relative, text, number, change, mutated = job
            kind = outcome.split(" (")[0] if outcome.startswith("killed") else outcome
            counts[kind] = counts.get(kind, 0) + 1
            # A mutant of two lines is shown on one, its lines joined by " | ".
            replaced = text.split("\n")[number - 1:number - 1 + len(mutated.split("\n"))]
            original = " | ".join(part.strip() for part in replaced)
            changed = " | ".join(part.strip() for part in mutated.split("\n"))
            out.write(f"{relative}\t{number}\t{change}\t{outcome}\t{original}\t{changed}\n")
            out.flush()
            if outcome == "SURVIVED":
                kind, why = verdict_of(verdicts, relative, change, original)
                survivors.append(f"{relative}:{number}: {change}\n    {original}\n    {changed}\n    {kind}: {why}\n")
            if done % 50 == 0:
                print(f"{done}/{len(jobs)} {counts}", flush=True)
    with open(os.path.join(args.work, "survivors.txt"), "w") as out:
        out.writelines(survivors)
    print(f"done: {counts}; survivors in {os.path.join(args.work, 'survivors.txt')}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
