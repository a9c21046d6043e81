#!/usr/bin/env python3
"""Start-up time of movrelta.exe under Wine, against a bare Win32 window.

Both programs are started alternately by winprobe.exe inside one Wine
prefix and one X server (Xvfb): the time runs from CreateProcess until the
program's first window is visible and the program waits for input
(WaitForInputIdle). The bare window has one edit and one button and is built
the same way (tests/win32/bare_window.cpp), so Wine's own start-up cost is
in both. Runs are interleaved in turns, the order within a turn changed
each time; the figure is the median of the per-turn ratios.

Usage: wine_startup.py [--turns N] [--prefix DIR] [--also NAME=EXE ...] BUILD_DIR
  BUILD_DIR: the windows-cross build (build/windows-cross)
  --also:    further programs started in the same turns, each shown
             against the bare window too
The goal is a ratio of at most 1.2.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "win32"))
import xsession  # noqa: E402
from window_end_to_end import Inspector, Wine  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--turns", type=int, default=30)
    parser.add_argument("--prefix")
    parser.add_argument("--also", action="append", default=[], metavar="NAME=EXE")
    parser.add_argument("build_dir")
    args = parser.parse_args()
    build = os.path.abspath(args.build_dir)
    movrelta = os.path.join(build, "win32", "movrelta.exe")
    bare = os.path.join(build, "tests", "win32", "bare_window.exe")
    inspector_exe = os.path.join(build, "tests", "win32", "winprobe.exe")
    prefix = os.path.abspath(args.prefix or os.path.join(build, "wineprefix-window"))
    subprocess.run(["bash", os.path.join(HERE, "..", "tests", "win32", "wine-prefix.sh"),
                    prefix], check=True)
    xsession.require(dbus=False, atspi=False)

    programs = [("movrelta", movrelta), ("bare", bare)]
    for also in args.also:
        name, exe = also.split("=", 1)
        programs.append((name, os.path.abspath(exe)))
    times = {name: [] for name, _ in programs}
    visible = {name: [] for name, _ in programs}
    ratios = {name: [] for name, _ in programs if name != "bare"}
    with xsession.XSession(dbus=False, atspi=False) as session:
        wine = Wine(session, prefix)
        try:
            inspector = Inspector(wine, inspector_exe)

            def start(exe):
                answer = inspector.ask("startup", exe)
                if not answer.get("shown"):
                    raise SystemExit(f"{exe}: no window within 30 s")
                return answer["ms"], answer["visible_ms"]

            # One of each first, not counted: files read once are then cached.
            for _, exe in programs:
                start(exe)
            for turn in range(args.turns):
                # Each program goes first in turn, and backwards every other turn.
                shift = turn % len(programs)
                order = programs[shift:] + programs[:shift]
                if (turn // len(programs)) % 2:
                    order.reverse()
                got = {name: start(exe) for name, exe in order}
                for name, (ms, visible_ms) in got.items():
                    times[name].append(ms)
                    visible[name].append(visible_ms)
                for name in ratios:
                    ratios[name].append(got[name][0] / got["bare"][0])
        finally:
            wine.stop()

    width = max(len(name) for name in times)
    for name, values in times.items():
        line = (f"{name:{width}}  median {statistics.median(values):7.1f} ms  "
                f"(min {min(values):.1f}, max {max(values):.1f}; "
                f"visible after {statistics.median(visible[name]):.1f} ms)")
        if name in ratios:
            line += f"  / bare: median {statistics.median(ratios[name]):.3f}"
        print(line)
    print(f"{len(times['bare'])} interleaved turns; goal for movrelta / bare: <= 1.2")
    print(json.dumps({name: {"ms": statistics.median(values),
                             "ratio": statistics.median(ratios[name]) if name in ratios else 1.0}
                      for name, values in times.items()}))
    return 0


if __name__ == "__main__":
    sys.exit(main())
