#!/usr/bin/env python3
"""Start-up time of movrelta.exe under Wine, against a bare Win32 window.

Both programs are started alternately by wininspect.exe inside one Wine
prefix and one X server (Xvfb): the time runs from CreateProcess until the
program's first window is visible and the program waits for input
(WaitForInputIdle). The bare window has one edit and one button and is built
the same way (tests/windows/bare_window.cpp), so Wine's own start-up cost is
in both. Runs are paired and interleaved, the order within a pair swapped
each time; the figure is the median of the per-pair ratios.

Usage: wine_startup.py [--pairs N] [--prefix DIR] BUILD_DIR
  BUILD_DIR: the windows-cross build (build/windows-cross)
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
sys.path.insert(0, os.path.join(HERE, "..", "tests", "windows"))
import xsession  # noqa: E402
from window_end_to_end import Inspector, Wine  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--pairs", type=int, default=21)
    parser.add_argument("--prefix")
    parser.add_argument("build_dir")
    args = parser.parse_args()
    build = os.path.abspath(args.build_dir)
    movrelta = os.path.join(build, "win32", "movrelta.exe")
    bare = os.path.join(build, "tests", "windows", "bare_window.exe")
    inspector_exe = os.path.join(build, "tests", "windows", "wininspect.exe")
    prefix = os.path.abspath(args.prefix or os.path.join(build, "wineprefix-window"))
    subprocess.run(["bash", os.path.join(HERE, "..", "tests", "windows", "wine-prefix.sh"),
                    prefix], check=True)
    xsession.require(dbus=False, atspi=False)

    times = {"movrelta": [], "bare": []}
    ratios = []
    with xsession.XSession(dbus=False, atspi=False) as session:
        wine = Wine(session, prefix)
        try:
            inspector = Inspector(wine, inspector_exe)

            def start(exe):
                answer = inspector.ask("startup", exe)
                if not answer.get("shown"):
                    raise SystemExit(f"{exe}: no window within 30 s")
                return answer["ms"]

            # One of each first, not counted: files read once are then cached.
            start(movrelta)
            start(bare)
            for pair in range(args.pairs):
                order = [("movrelta", movrelta), ("bare", bare)]
                if pair % 2:
                    order.reverse()
                got = {name: start(exe) for name, exe in order}
                for name, ms in got.items():
                    times[name].append(ms)
                ratios.append(got["movrelta"] / got["bare"])
        finally:
            wine.stop()

    for name, values in times.items():
        print(f"{name:9} median {statistics.median(values):7.1f} ms  "
              f"(min {min(values):.1f}, max {max(values):.1f}, {len(values)} runs)")
    ratio = statistics.median(ratios)
    print(f"ratio    median {ratio:.3f} over {len(ratios)} interleaved pairs (goal <= 1.2)")
    print(json.dumps({"movrelta_ms": statistics.median(times["movrelta"]),
                      "bare_ms": statistics.median(times["bare"]), "ratio": ratio}))
    return 0


if __name__ == "__main__":
    sys.exit(main())
