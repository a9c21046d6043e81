#!/usr/bin/env python3
"""Takes docs/context-menu.png: the window under Xvfb with 1 day 2 h 30 min
as the result and its context menu open on 形式を指定してコピー, so the
five forms of the result show. No window manager, as for docs/screenshot.png.

Usage: docs/context_menu_screenshot.py PATH/TO/movrelta [OUT.png]
"""

import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "install"))
import xsession  # noqa: E402
from scale_screenshots import read_xwd  # noqa: E402


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__)
        return 2
    out = sys.argv[2] if len(sys.argv) == 3 else os.path.join(HERE, "context-menu.png")
    xsession.require(atspi=False)
    with xsession.XSession(atspi=False, framebuffer=True) as session:
        config = os.path.join(session.workdir, "config")
        app = xsession.App(session, [os.path.abspath(sys.argv[1])],
                           env={"XDG_CONFIG_HOME": config})
        x, y, width, height = app.geometry()
        app.click("btn1", "btnd", "btn2", "btnh", "btn3", "btn0", "btnm")
        app.type("=")
        app.click_at(60, 112, button=3)
        time.sleep(0.5)
        app.key("Down", "Down", "Right")
        time.sleep(0.8)
        # The window and the menu, which reaches past its right and lower edges.
        read_xwd(session.framebuffer).crop(x, y, width + 200, height + 200).save_png(out)
    print(out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
