#!/usr/bin/env python3
"""Start-up cost of movrelta against a bare Qt Widgets window.

Both programs are started on one Xvfb display with a D-Bus session, in
alternating order, ROUNDS times each after a warm-up. For every start the
time from exec until the first window is mapped is taken, and the process's
RSS and PSS once it has settled. Medians and the ratios of movrelta to each
baseline are printed; the goals are at most 1.15 in time and 1.2 in memory.

Two baselines: "bare" is an empty QWidget, which never initialises the font
stack at all; "bare+label" adds one QLabel of Japanese text, the least any
window that shows text in this language pays for fonts.

Usage: run_startup_bench.py BUILD_DIR [ROUNDS]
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
    return float(out[0]), int(out[1]), int(out[2])


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__)
        return 2
    build = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) == 3 else 30
    bare = os.path.join(build, "bench", "startup", "startup_bare_window")
    programs = {
        "movrelta": [os.path.join(build, "window", "movrelta")],
        "bare": [bare],
        "bare+label": [bare, "--label"],
    }
    mapwatch = os.path.join(build, "bench", "startup", "startup_mapwatch")

    with XSession(atspi=False) as session:
        samples = {name: [] for name in programs}
        for i in range(WARMUP + rounds):
            names = list(programs)
            shift = i % len(names)
            order = names[shift:] + names[:shift]
            for name in order:
                sample = measure(mapwatch, programs[name], session.env)
                if i >= WARMUP:
                    samples[name].append(sample)

    medians = {name: [statistics.median(s[k] for s in samples[name]) for k in range(3)]
               for name in programs}
    print(f"{rounds} interleaved starts each, medians (memory {SETTLE_MS} ms after mapping):")
    print(f"{'':22}{'exec→mapped':>14}{'RSS':>12}{'PSS':>12}")
    for name, (ms, rss, pss) in medians.items():
        print(f"{name:22}{ms:>11.1f} ms{rss / 1024:>8.1f} MiB{pss / 1024:>8.1f} MiB")
    for base in ("bare", "bare+label"):
        ratio = [m / b for m, b in zip(medians["movrelta"], medians[base])]
        label = "movrelta / " + base
        print(f"{label:22}{ratio[0]:>14.3f}{ratio[1]:>12.3f}{ratio[2]:>12.3f}")
    print("goal: time ≤ 1.15, memory ≤ 1.2")
    return 0


if __name__ == "__main__":
    sys.exit(main())
