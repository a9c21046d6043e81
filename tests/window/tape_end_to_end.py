#!/usr/bin/env python3
"""The tape window of the real movrelta under Xvfb and a window manager:
keys clicked and typed with X input, Ctrl+T, the tape's lines read back
over the accessibility bus as a screen reader reads them, すべてコピー
through the real X clipboard, and the tape shown again after a restart.

Usage: tape_end_to_end.py PATH/TO/movrelta
Exits 77 (skipped) only when Xvfb, xdotool, xclip, D-Bus, AT-SPI or openbox
are missing.
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import xsession  # noqa: E402
from xsession import App, XSession, wait_for  # noqa: E402

CLIENT = (413, 196)
HEADER = ("key\tentry\tentry_minutes\trounded\trounded_minutes\tunit\tmode\t"
          "result\tresult_minutes\tresult_hours\n")
PLUS = "プラス、入力 2時37分、切り捨てで 2時30分、結果 2時30分、2.50時間"
EQUALS = "イコール、入力 5時10分、切り上げで 5時15分、結果 1日0時0分、7.75時間"
MINUS = "マイナス、入力 1日0時0分、結果 1日0時0分、7.75時間"
EQUALS2 = "イコール、入力 2日0時0分、結果 -1日0時0分、-7.75時間"
DIVIDER = "区切り（全消去）"


class Tape:
    """The tape window of one running program, read through AT-SPI."""

    def __init__(self, app):
        self.app = app
        self.wid = wait_for("the tape window", lambda: app.find_window("^テープ$")).split()[0]

    def list(self):
        import pyatspi
        found = self.app.find(lambda a: a.getRole() == pyatspi.ROLE_LIST and a.name == "テープ")
        assert found is not None, "no list named テープ"
        return found

    def lines(self):
        tape = self.list()
        tape.clear_cache()
        names = []
        for i in range(tape.childCount):
            item = tape.getChildAtIndex(i)
            if item is not None:
                item.clear_cache()
                names.append(item.name)
        return names

    def announcement(self):
        import pyatspi
        status = self.app.find(lambda a: a.getRole() == pyatspi.ROLE_LABEL and
                               (a.name or "").startswith("新しい行: "))
        return status.name if status is not None else None

    def click_button(self, name):
        import pyatspi
        button = self.app.find(lambda a: a.getRole() == pyatspi.ROLE_PUSH_BUTTON and
                               a.name == name)
        assert button is not None, f"no button {name}"
        x, y, width, height = button.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        self.app.session.xdotool("mousemove", "--sync", str(x + width // 2),
                                 str(y + height // 2), "click", "1")


def overlaps(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah


def scenario(session, program, data_home):
    env = {"XDG_DATA_HOME": data_home, "XDG_CONFIG_HOME": os.path.join(data_home, "config")}
    w = App(session, [program], env=env)
    result = lambda: w.text_of("計算結果")
    main_frame = w.frame()

    # 2 h 37 min rounded down, then 5 h 10 min rounded up.
    w.click("btn2", "btnh", "btn3", "btn7", "btnm")
    w.type("+")
    w.click("btn5", "btnh", "btn1", "btn0", "btnm", "btnent")
    w.expect("result", result, "   1日   0時   0分  ")

    w.key("ctrl+t")
    tape = Tape(w)
    w.expect("tape lines", tape.lines, [PLUS, EQUALS])
    # Beside the calculator, which keeps its size and the keyboard.
    assert not overlaps(w.frame(tape.wid), main_frame), (w.frame(tape.wid), main_frame)
    assert w.geometry()[2:] == CLIENT, w.geometry()
    assert w.frame() == main_frame, (w.frame(), main_frame)
    w.type("a1.-2.=")
    w.expect("typed keys still reach the calculator", result, "   1日   0時   0分 -")
    w.expect("divider and the new rows", tape.lines, [PLUS, EQUALS, DIVIDER, MINUS, EQUALS2])
    w.expect("new row announced", tape.announcement, "新しい行: " + EQUALS2)

    tape.click_button("すべてコピー")
    wanted = HEADER + "".join(line + "\n" for line in [
        "+\t0日2時37分\t157\t0日2時30分\t150\t15\tdown\t0日2時30分\t150\t2.50",
        "=\t0日5時10分\t310\t0日5時15分\t315\t15\tup\t1日0時0分\t465\t7.75",
        "-\t1日0時0分\t465\t1日0時0分\t465\t15\tdown\t1日0時0分\t465\t7.75",
        "=\t2日0時0分\t930\t2日0時0分\t930\t15\tup\t-1日0時0分\t-465\t-7.75"])
    w.expect("すべてコピー on the X clipboard", session.clipboard, wanted)

    # Every row is on disk already; the next run shows them again.
    with open(os.path.join(data_home, "movrelta", "tape"), encoding="utf-8") as kept:
        assert len(kept.read().splitlines()) == 5
    # Moved by the user: the next run opens it there.
    session.xdotool("windowmove", "--sync", tape.wid, "40", "420")
    moved = w.frame(tape.wid)
    time.sleep(1)
    w.proc.terminate()
    w.proc.wait(10)
    again = App(session, [program], env=env)
    again.key("ctrl+t")
    reopened = Tape(again)
    again.expect("tape after a restart", reopened.lines,
                 [PLUS, EQUALS, DIVIDER, MINUS, EQUALS2])
    assert again.frame(reopened.wid) == moved, (again.frame(reopened.wid), moved)
    print(f"ok - tape window where it was left: {moved}")


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    xsession.require(atspi=True, wm="openbox", clipboard=True)
    program = os.path.abspath(sys.argv[1])
    with XSession(wm="openbox") as session:
        scenario(session, program, os.path.join(session.workdir, "data"))
    print("tape end-to-end: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
