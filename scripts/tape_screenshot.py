#!/usr/bin/env python3
"""Makes docs/tape.png: the calculator and its tape window side by side,
under Xvfb with openbox, after a short calculation typed with X input and
its first entry corrected with F2.

Usage: tape_screenshot.py PATH/TO/movrelta [OUT.png]
"""

import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "install"))
import xsession  # noqa: E402
from scale_screenshots import read_xwd  # noqa: E402
from xsession import App, XSession  # noqa: E402


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__)
        return 2
    program = os.path.abspath(sys.argv[1])
    out = sys.argv[2] if len(sys.argv) == 3 else os.path.join(HERE, "..", "docs", "tape.png")
    xsession.require(atspi=False, wm="openbox")
    with XSession(screen="1440x900x24", atspi=False, wm="openbox", framebuffer=True) as session:
        home = os.path.join(session.workdir, "home")
        w = App(session, [program], env={"XDG_DATA_HOME": os.path.join(home, "data"),
                                          "XDG_CONFIG_HOME": os.path.join(home, "config")})
        w.type("0.2.37.+0.5.10.=")
        w.type("a1.0.45.-0.2.5.+")
        w.key("ctrl+t")
        tape = xsession.wait_for("the tape window", lambda: w.find_window("^テープ$")).split()[0]
        w.type("0.0.50.=")
        # The first entry corrected in place: F2 on the first row.
        session.xdotool("windowactivate", "--sync", tape)
        w.key("Home", "F2", "ctrl+a")
        w.type("2:45")
        w.key("Return")
        time.sleep(1.5)
        frames = [w.frame(), w.frame(tape)]
        left = min(f[0] for f in frames) - 8
        top = min(f[1] for f in frames) - 8
        right = max(f[0] + f[2] for f in frames) + 8
        bottom = max(f[1] + f[3] for f in frames) + 12
        picture = read_xwd(session.framebuffer).crop(left, top, right - left, bottom - top)
        picture.save_png(out)
    print(f"wrote {out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
