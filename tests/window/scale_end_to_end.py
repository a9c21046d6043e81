#!/usr/bin/env python3
"""結果の計算… in the real movrelta under Xvfb and a window manager: the
dialog opened by Ctrl+K and by the context menu, its fields typed with X
key events, its live line read over AT-SPI, OK applied; the result display
and the tape's row read back, and the row's factors corrected with F2.

Usage: scale_end_to_end.py PATH/TO/movrelta
Exits 77 (skipped) only when Xvfb, xdotool, D-Bus, AT-SPI or openbox are
missing.
"""

import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import xsession  # noqa: E402
from xsession import App, XSession, wait_for  # noqa: E402

TIME = re.compile(r"、時刻 \d\d:\d\d$")


def tape_lines(w):
    import pyatspi
    tape = w.find(lambda a: a.getRole() == pyatspi.ROLE_LIST and a.name == "テープ")
    assert tape is not None, "no list named テープ"
    tape.clear_cache()
    names = []
    for i in range(tape.childCount):
        item = tape.getChildAtIndex(i)
        if item is not None:
            item.clear_cache()
            names.append(TIME.sub("", item.name))
    return names


def live_line(w):
    import pyatspi
    label = w.find(lambda a: a.getRole() == pyatspi.ROLE_LABEL and "→" in (a.name or ""))
    return label.name if label is not None else None


def dialog_open(w):
    return w.find_window("^結果の計算$")


def scenario(session, program, data_home):
    env = {"XDG_DATA_HOME": data_home, "XDG_CONFIG_HOME": os.path.join(data_home, "config")}
    w = App(session, [program], env=env)
    result = lambda: w.text_of("計算結果")
    entry = lambda: w.text_of("入力")
    w.type("0.40.=")
    w.expect("40 hours", result, "   5日   1時  15分  ")

    # Ctrl+K: × 31 ÷ 7, rounded half up to the minute (the defaults).
    w.key("ctrl+k")
    wait_for("the dialog by Ctrl+K", lambda: dialog_open(w))
    w.type("31")
    w.key("Tab")
    w.type("7")
    w.expect("the live line", lambda: live_line(w),
             "177時間8分34.29秒 → 177時間9分（22日6時39分）")
    w.key("Return")
    wait_for("the dialog to close", lambda: not dialog_open(w))
    w.expect("the result display", result, "  22日   6時  39分  ")
    w.expect("the entry untouched", entry, "   0日   0時   0分  ")
    print("ok - Ctrl+K: × 31 ÷ 7 四捨五入 applied")

    # The context menu's item (the seventh): the unit 60, still 四捨五入.
    session.xdotool("mousemove", "0", "0")
    w.key("shift+F10")
    w.key(*(["Down"] * 7), "Return")
    wait_for("the dialog by the menu", lambda: dialog_open(w))
    w.key("Tab", "Tab", "ctrl+a")
    w.type("60")
    w.expect("the live line for the hour", lambda: live_line(w),
             "177時間9分 → 177時間0分（22日6時30分）")
    w.key("Return")
    wait_for("the dialog to close", lambda: not dialog_open(w))
    w.expect("rounded to the hour", result, "  22日   6時  30分  ")
    settings = os.path.join(data_home, "config", "movrelta", "movrelta.ini")
    wait_for("the rounding kept", lambda: os.path.exists(settings) and
             "scaleUnit=60" in open(settings).read())
    print("ok - the menu item: 60分単位で四捨五入 applied and kept")

    # The tape: a row for each, their factors in place of an entry.
    w.key("ctrl+t")
    first = "結果の計算、× 31 ÷ 7 四捨五入、5日1時15分 から 結果 22日6時39分、177.15時間"
    second = "結果の計算、× 1 60分単位で四捨五入、22日6時39分 から 結果 22日6時30分、177.00時間"
    w.expect("the tape's rows", lambda: tape_lines(w)[-2:], [first, second])

    # F2 on the first scaling: × 30 ÷ 7 instead; the second follows.
    import pyatspi
    tape = w.find(lambda a: a.getRole() == pyatspi.ROLE_LIST and a.name == "テープ")
    item = tape.getChildAtIndex(tape.childCount - 2)
    x, y, width, height = item.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    session.xdotool("mousemove", "--sync", str(x + width // 2), str(y + height // 2),
                    "click", "1")
    w.key("F2")
    wait_for("the correction editor", lambda: w.find(
        lambda a: a.getRole() == pyatspi.ROLE_TEXT and a.name == "訂正する入力"))
    w.key("ctrl+a")
    w.type("*30/7")
    w.key("Return")
    w.expect("the rows worked out again", lambda: tape_lines(w)[-2:], [
        "結果の計算、× 30 ÷ 7 四捨五入、5日1時15分 から 結果 22日0時56分、171.43時間",
        "結果の計算、× 1 60分単位で四捨五入、22日0時56分 から 結果 22日0時30分、171.00時間"])
    w.expect("the result display follows", result, "  22日   0時  30分  ")
    print("ok - F2 corrected the factors")


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    xsession.require(atspi=True, wm="openbox")
    program = os.path.abspath(sys.argv[1])
    with XSession(wm="openbox") as session:
        scenario(session, program, os.path.join(session.workdir, "data"))
    print("scale end-to-end: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
