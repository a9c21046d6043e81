#!/usr/bin/env python3
"""Start-up cost of movrelta against a bare Qt Widgets window.

Both programs are started on one Xvfb display with a D-Bus session, in
alternating order, ROUNDS times each after a warm-up. For every start the
time from exec until the first window is mapped is taken, with the processor
time the program had used by then (which load from other programs hardly
changes), and the process's RSS and PSS once it has settled. Medians and the
ratios of movrelta to each baseline are printed; the goals are at most 1.15
in time and 1.2 in memory.

Two baselines: "bare" is an empty QWidget, which never initialises the font
stack at all; "bare+label" adds one QLabel of Japanese text, the least any
window that shows text in this language pays for fonts.

With --baseline, an earlier build of movrelta is started in the same turns,
and the ratios of this build to it are printed; the goal is at most 1.05 in
time and in memory. Every start finds a settings file like the one the
window writes, so this build pays for reading it.

Usage: run_startup_bench.py BUILD_DIR [ROUNDS] [--baseline PATH/TO/movrelta]
  e.g. python3 bench/startup/run_startup_bench.py build/default 30
"""

import os
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "support"))
from xsession import XSession  # noqa: E402

SETTLE_MS = 300
WARMUP = 3


def measure(mapwatch, program, env):
    run = subprocess.run([mapwatch, str(SETTLE_MS), *program], env=env, capture_output=True,
                         text=True, timeout=60)
    if run.returncode != 0:
        raise RuntimeError(f"{program}: {run.stderr.strip()}")
    out = run.stdout.split()
    return float(out[0]), int(out[1]), int(out[2]), float(out[3])


def main():
    args = sys.argv[1:]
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
    bare = os.path.join(build, "bench", "startup", "startup_bare_window")
    programs = {
        "movrelta": [os.path.join(build, "window", "movrelta")],
        "bare": [bare],
        "bare+label": [bare, "--label"],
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
        samples = {name: [] for name in programs}
        for i in range(WARMUP + rounds):
            names = list(programs)
            shift = i % len(names)
            order = names[shift:] + names[:shift]
            for name in order:
                sample = measure(mapwatch, programs[name], session.env)
                if i >= WARMUP:
                    samples[name].append(sample)

    medians = {name: [statistics.median(s[k] for s in samples[name]) for k in range(4)]
               for name in programs}
    print(f"{rounds} interleaved starts each, medians (memory {SETTLE_MS} ms after mapping,")
    print("processor time of all threads until mapped):")
    print(f"{'':22}{'exec→mapped':>14}{'RSS':>12}{'PSS':>12}{'CPU':>12}")
    for name, (ms, rss, pss, cpu) in medians.items():
        print(f"{name:22}{ms:>11.1f} ms{rss / 1024:>8.1f} MiB{pss / 1024:>8.1f} MiB"
              f"{cpu:>9.1f} ms")
    for base in ("bare", "bare+label"):
        ratio = [m / b for m, b in zip(medians["movrelta"], medians[base])]
        label = "movrelta / " + base
        print(f"{label:22}{ratio[0]:>14.3f}{ratio[1]:>12.3f}{ratio[2]:>12.3f}{ratio[3]:>12.3f}")
    print("goal: time ≤ 1.15, memory ≤ 1.2")
    if baseline:
        ratio = [m / b for m, b in zip(medians["movrelta"], medians["baseline"])]
        print(f"{'movrelta / baseline':22}{ratio[0]:>14.3f}{ratio[1]:>12.3f}{ratio[2]:>12.3f}"
              f"{ratio[3]:>12.3f}")
        print("goal against the baseline: time ≤ 1.05, memory ≤ 1.05")
    return 0


if __name__ == "__main__":
    sys.exit(main())
