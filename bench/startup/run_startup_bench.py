#!/usr/bin/env python3
"""Start-up cost of movrelta against the least window of its kind.

The floor is a Qt Widgets window of the calculator's size with one label in
the displays' Japanese Gothic (IPAGothic), a line edit and a push button,
built beside movrelta in the same build (bench/startup/bare_window.cpp,
"--floor"): the font stack, one Japanese font and the style that any such
window needs, and nothing else.

Both programs are started on one Xvfb display with a D-Bus session, in
alternating order, ROUNDS times each after a warm-up. For every start it
takes the time from exec until the program first draws into its window (its
first paint, seen through the X server's DAMAGE extension) and until the
window is mapped, the processor time of all the program's threads by the
first paint (which load from other programs hardly changes), and the
process's PSS and RSS once it has settled. It prints the medians and the
ratios of movrelta to the floor; the goal is at most 1.10 in time to first
paint, in processor time and in PSS.

With --baseline, an earlier build of movrelta is started in the same turns,
and the ratios of this build to it are printed too. Every start finds a
settings file like the one the window writes, so the window pays for reading
it.

With --instructions, each program is also run once under valgrind's
callgrind, which counts the instructions it executes until its first paint
is put on the screen (the first QBackingStore::flush): a figure that, unlike
times, is the same from run to run whatever else the machine does.

Usage: run_startup_bench.py BUILD_DIR [ROUNDS] [--baseline PATH/TO/movrelta]
                            [--instructions]
  e.g. python3 bench/startup/run_startup_bench.py build/default 30
"""

import os
import re
import shutil
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "support"))
from xsession import XSession  # noqa: E402

SETTLE_MS = 300
WARMUP = 3
GOAL = 1.10
# What startup_mapwatch prints, in order.
FIELDS = ("map_ms", "rss_kib", "pss_kib", "map_cpu_ms", "paint_ms", "paint_cpu_ms")


def measure(mapwatch, program, env):
    run = subprocess.run([mapwatch, str(SETTLE_MS), *program], env=env, capture_output=True,
                         text=True, timeout=60)
    if run.returncode != 0:
        raise RuntimeError(f"{program}: {run.stderr.strip()}")
    return dict(zip(FIELDS, (float(v) for v in run.stdout.split())))


def instructions(program, env, workdir, name):
    """Instructions PROGRAM executes until its first paint, counted by callgrind."""
    out = os.path.join(workdir, f"callgrind.{name}")
    proc = subprocess.Popen(["valgrind", "--tool=callgrind", "--dump-before=QBackingStore::flush*",
                             f"--callgrind-out-file={out}", *program], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + 120
        first = out + ".1"
        # The first dump is complete once the second interval has begun.
        while not os.path.exists(out + ".2") and proc.poll() is None:
            if time.monotonic() > deadline:
                raise RuntimeError(f"{program}: no paint under callgrind")
            time.sleep(0.2)
    finally:
        proc.terminate()
        proc.wait(30)
    with open(first) as f:
        return int(re.search(r"^summary: (\d+)", f.read(), re.M).group(1))


def main():
    args = sys.argv[1:]
    count_instructions = "--instructions" in args
    if count_instructions:
        args.remove("--instructions")
        if shutil.which("valgrind") is None:
            print("--instructions needs valgrind")
            return 2
    baseline = None
    if "--baseline" in args:
        at = args.index("--baseline")
        if at + 1 >= len(args):
            print(__doc__)
            return 2
        baseline = os.path.abspath(args[at + 1])
        del args[at:at + 2]
    if len(args) not in (1, 2):
        print(__doc__)
        return 2
    build = os.path.abspath(args[0])
    rounds = int(args[1]) if len(args) == 2 else 30
    programs = {
        "movrelta": [os.path.join(build, "window", "movrelta")],
        "floor": [os.path.join(build, "bench", "startup", "startup_bare_window"), "--floor"],
    }
    if baseline:
        programs["baseline"] = [baseline]
    mapwatch = os.path.join(build, "bench", "startup", "startup_mapwatch")

    with XSession(atspi=False) as session:
        config = os.path.join(session.workdir, "config")
        os.makedirs(os.path.join(config, "movrelta"))
        with open(os.path.join(config, "movrelta", "movrelta.ini"), "w") as settings:
            settings.write("[General]\nalwaysOnTop=false\ncopyForm=dhm\ndayMinutes=465\n")
        session.env["XDG_CONFIG_HOME"] = config
        session.env["XDG_DATA_HOME"] = os.path.join(session.workdir, "data")
        counts = {name: instructions(program, session.env, session.workdir, name)
                  for name, program in programs.items()} if count_instructions else {}
        samples = {name: [] for name in programs}
        for i in range(WARMUP + rounds):
            names = list(programs)
            shift = i % len(names)
            for name in names[shift:] + names[:shift]:
                sample = measure(mapwatch, programs[name], session.env)
                if i >= WARMUP:
                    samples[name].append(sample)

    medians = {name: {f: statistics.median(s[f] for s in samples[name]) for f in FIELDS}
               for name in programs}
    print(f"{rounds} interleaved starts each, medians (memory {SETTLE_MS} ms after mapping):")
    print(f"{'':22}{'first paint':>14}{'CPU by then':>14}{'mapped':>12}{'PSS':>12}{'RSS':>12}")
    for name, m in medians.items():
        print(f"{name:22}{m['paint_ms']:>11.1f} ms{m['paint_cpu_ms']:>11.1f} ms"
              f"{m['map_ms']:>9.1f} ms{m['pss_kib'] / 1024:>8.1f} MiB"
              f"{m['rss_kib'] / 1024:>8.1f} MiB")
    bases = ["floor"] + (["baseline"] if baseline else [])
    for base in bases:
        r = {f: medians["movrelta"][f] / medians[base][f] for f in FIELDS}
        label = "movrelta / " + base
        print(f"{label:22}{r['paint_ms']:>14.3f}{r['paint_cpu_ms']:>14.3f}{r['map_ms']:>12.3f}"
              f"{r['pss_kib']:>12.3f}{r['rss_kib']:>12.3f}")
    # Each round starts every program once, one after the other: the ratio
    # within a round cancels most of the machine's drift, and its spread
    # over the rounds shows how far one run's ratio of medians can be trusted.
    print("ratio to the floor within each round: median (quartiles)")
    for field, label in (("paint_ms", "first paint"), ("paint_cpu_ms", "CPU by then")):
        ratios = [m[field] / f[field] for m, f in zip(samples["movrelta"], samples["floor"])]
        q1, q2, q3 = statistics.quantiles(ratios, n=4)
        print(f"  {label:20}{q2:>8.3f}  ({q1:.3f} to {q3:.3f})")
    print(f"goal against the floor: first paint, CPU and PSS ≤ {GOAL:.2f}")
    if counts:
        print("instructions until the first paint (callgrind):")
        for name, count in counts.items():
            print(f"{name:22}{count / 1e6:>11.1f} M    ratio to the floor "
                  f"{count / counts['floor']:.3f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
