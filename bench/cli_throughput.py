#!/usr/bin/env python3
"""Throughput of movrelta-cli on large input.

Runs the program on generated standard input with standard output going to
/dev/null (not a terminal, so results are buffered), ROUNDS times per case,
and prints a Markdown table: the best wall-clock time, the median CPU time
(user + system, which other load on the machine disturbs less), keys per
second from the best time, and the number of write system calls of one run
(when strace is installed).

Cases: 1,000,000 keys on one line and 200,000 short lines, each with and
without --trace, over a mix of entries, operators and equals; a line of
1,000,000 digits; the longest line taken (1,048,576 keys) and a line of
10 MiB of digits, which is refused and read past without being kept. --trace prints the entry
after every key, so on a line of digits its output grows with the square of
the line: the digit lines are run without it.

Usage: cli_throughput.py CLI [ROUNDS] [--timeout SECONDS]
  e.g. python3 bench/cli_throughput.py build/default/cli/movrelta-cli 5
A case that takes longer than the timeout (default 120 s) is reported as such.
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

# One calculation as typed: 2 h 37 min + 5 h 10 min =.
MIX = "2時37分+5時10分="


def one_line_of(keys, count):
    line = (keys * (count // len(keys) + 1))[:count]
    return line + "\n", count


def short_lines(count):
    return (MIX + "\n") * count, count * len(MIX)


CASES = [
    ("1,000,000 keys on one line", [], lambda: one_line_of(MIX, 1_000_000)),
    ("1,000,000 keys on one line, --trace", ["--trace"], lambda: one_line_of(MIX, 1_000_000)),
    ("200,000 short lines", [], lambda: short_lines(200_000)),
    ("200,000 short lines, --trace", ["--trace"], lambda: short_lines(200_000)),
    ("1,000,000 digits on one line", [], lambda: one_line_of("1", 1_000_000)),
    ("1,048,576 digits on one line (the longest line taken)", [],
     lambda: one_line_of("1", 1024 * 1024)),
    ("10 MiB of digits on one line (refused, read past)", [],
     lambda: one_line_of("1", 10 * 1024 * 1024)),
]


def run_once(cli, args, input_path, timeout):
    """Wall-clock seconds of one run, or None when it took too long."""
    with open(input_path, "rb") as stdin, open(os.devnull, "wb") as devnull:
        start = time.perf_counter()
        process = subprocess.Popen([cli, *args], stdin=stdin, stdout=devnull,
                                   stderr=devnull)
        try:
            process.wait(timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            return None
        return time.perf_counter() - start


def child_cpu():
    """CPU seconds of the children reaped so far."""
    usage = os.times()
    return usage.children_user + usage.children_system


def count_writes(cli, args, input_path):
    try:
        with tempfile.NamedTemporaryFile("r") as trace, open(input_path, "rb") as stdin, \
                open(os.devnull, "wb") as devnull:
            subprocess.run(["strace", "-f", "-c", "-e", "trace=write,writev", "-o", trace.name,
                            cli, *args], stdin=stdin, stdout=devnull, stderr=devnull)
            for line in trace:
                fields = line.split()
                if fields and fields[-1] == "total":
                    return int(fields[-2])
            return 0
    except (FileNotFoundError, subprocess.CalledProcessError):
        return None


def main():
    argv = sys.argv[1:]
    timeout = 120.0
    if "--timeout" in argv:
        i = argv.index("--timeout")
        timeout = float(argv[i + 1])
        del argv[i:i + 2]
    if len(argv) not in (1, 2):
        print(__doc__)
        return 2
    cli = os.path.abspath(argv[0])
    rounds = int(argv[1]) if len(argv) == 2 else 5

    print(f"{cli}, best of {rounds}\n")
    print("| Case | Keys | Best time | CPU (median) | Keys per second | Writes |")
    print("|---|---|---|---|---|---|")
    with tempfile.TemporaryDirectory() as tmp:
        for name, args, make in CASES:
            text, keys = make()
            input_path = os.path.join(tmp, "input")
            with open(input_path, "w", encoding="utf-8") as f:
                f.write(text)
            walls = []
            cpus = []
            for _ in range(rounds):
                before = child_cpu()
                wall = run_once(cli, args, input_path, timeout)
                if wall is None:
                    break
                walls.append(wall)
                cpus.append(child_cpu() - before)
            if len(walls) < rounds:
                print(f"| {name} | {keys:,} | > {timeout:g} s | | | |", flush=True)
                continue
            best = min(walls)
            writes = count_writes(cli, args, input_path)
            print(f"| {name} | {keys:,} | {best:.3f} s | {statistics.median(cpus):.3f} s "
                  f"| {keys / best / 1e6:.2f} million "
                  f"| {'-' if writes is None else f'{writes:,}'} |", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
