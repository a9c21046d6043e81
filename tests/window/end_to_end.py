#!/usr/bin/env python3
"""Runs the real movrelta under Xvfb: clicks and types with X input events
(xdotool) at the window's layout coordinates, and reads what the window
shows through the accessibility bus (AT-SPI), as a screen reader would.

Usage: end_to_end.py PATH/TO/movrelta
Exits 77 (skipped) only when Xvfb, xdotool, D-Bus or AT-SPI are missing.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import xsession  # noqa: E402
from xsession import App, XSession, wait_for  # noqa: E402

ZERO = "   0日   0時   0分  "


def run(program):
    with XSession() as session:
        scenario(session, program)


def scenario(session, program):
    w = App(session, [program])
    result = lambda: w.text_of("計算結果")
    entry = lambda: w.text_of("入力")
    unit = lambda: w.text_of("丸め単位")
    operator = lambda: w.mark("演算子")

    # Centred on the whole screen, at the client size of the layout.
    x, y, width, height = w.geometry()
    assert (width, height) == (413, 196), (width, height)
    assert abs(x - (1024 - 413) // 2) <= 1 and abs(y - (768 - 196) // 2) <= 1, (x, y)
    assert w.title() == "Movrelta - Movrelta 開発チーム", w.title()
    w.expect("mode mark", lambda: w.mark("入力モード"), "")
    w.expect("result at start", result, ZERO)

    # 2 h 37 min rounded down, then 5 h 10 min rounded up: one day.
    w.click("btn2", "btnh", "btn3", "btn7", "btnm")
    w.expect("entry", entry, "   0日   2時  37分")
    w.type("+")
    w.expect("result after typed +", result, "   0日   2時  30分  ")
    w.expect("operator mark", operator, "+")
    w.click("btn5", "btnh", "btn1", "btn0", "btnm")
    w.type("=")
    w.expect("result after =", result, "   1日   0時   0分  ")

    # Enter right after a mouse click on "+" applies "+" once more; after a
    # typed character it is equals.
    w.click("btn1", "btnd", "btnplus")
    w.key("Return")
    w.expect("Enter after clicking +", operator, "+")
    w.expect("result", result, "   2日   0時   0分  ")
    w.type("3.")
    w.key("Return")
    w.expect("Enter after typing", operator, "")
    w.expect("result", result, "   5日   0時   0分  ")

    # The unit field takes typed digits only; the next operator rounds by it.
    w.click("Edit3")
    w.key("End", "BackSpace", "BackSpace")
    w.type("3x+0")
    w.expect("unit field", unit, "30")
    w.expect("entry untouched", entry, ZERO)
    w.click("btn4", "btn5", "btnm", "btnplus")  # round up is selected now
    w.expect("result rounded to 30", result, "   5日   1時   0分  ")

    # An empty unit: the error box, and the window is usable afterwards.
    w.click("Edit3")
    w.key("End", "BackSpace", "BackSpace")
    w.expect("unit field", unit, "")
    w.click("btnplus")
    box = wait_for("the error box", lambda: w.find_window("^Movrelta$")).split()[0]
    assert w.title(box) == "Movrelta", w.title(box)
    import pyatspi
    message = wait_for("the error text", lambda: w.find(
        lambda a: a.getRole() == pyatspi.ROLE_LABEL and "整数" in (a.name or "")))
    assert message.name == "'' は整数ではありません.", message.name
    print(f"ok - error box: {message.name!r}")
    session.xdotool("windowfocus", "--sync", box)
    w.key("Return")
    wait_for("the error box to close", lambda: not w.find_window("^Movrelta$"))
    w.expect("result unchanged", result, "   5日   1時   0分  ")
    w.click("Edit3")
    w.type("15")
    w.click("btnac")
    w.expect("all clear", result, ZERO)
    assert w.proc.poll() is None, "the program ended"

    # The switch in any letter case, among other arguments.
    w.proc.terminate()
    w.proc.wait(10)
    rpn = App(session, [program, "extra", "-RpN"])
    rpn.expect("mode mark", lambda: rpn.mark("入力モード"), "RPN MODE")
    # 1 day loaded by Enter stays in the entry, so 1d - 1d2h is -2h.
    rpn.type("1.")
    rpn.key("Return")
    rpn.click("btn2", "btnh", "btnminus")
    rpn.expect("RPN result", lambda: rpn.text_of("計算結果"), "   0日   2時   0分 -")


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    xsession.require(atspi=True)
    run(os.path.abspath(sys.argv[1]))
    print("end-to-end: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
