#!/usr/bin/env python3
"""The tape window of the real movrelta under Xvfb and a window manager:
keys clicked and typed with X input, Ctrl+T, the tape's lines read back
over the accessibility bus as a screen reader reads them, すべてコピー
through the real X clipboard, the tape shown again after a restart, and a
row corrected with F2, deleted with Delete and put back with Ctrl+Z, and
lists pasted with Ctrl+V (a column, then a block of start and end columns)
added as rows of their own, taken back by one Ctrl+Z.

Usage: tape_end_to_end.py PATH/TO/movrelta
Exits 77 (skipped) only when Xvfb, xdotool, xclip, D-Bus, AT-SPI or openbox
are missing.
"""

import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import xsession  # noqa: E402
from xsession import App, XSession, wait_for  # noqa: E402

CLIENT = (413, 196)
HEADER = ("time\tkey\tentry\tentry_minutes\trounded\trounded_minutes\tunit\tmode\t"
          "result\tresult_minutes\tresult_hours\n")
# Each row ends with the time it was made; compared apart, as it is the clock's.
TIME = re.compile(r"、時刻 \d\d:\d\d$")
ISO_TIME = re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d\t")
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

    def items(self):
        tape = self.list()
        tape.clear_cache()
        found = []
        for i in range(tape.childCount):
            item = tape.getChildAtIndex(i)
            if item is not None:
                item.clear_cache()
                found.append(item)
        return found

    def lines(self):
        """What a screen reader says for each line, the time left out (and
        checked to be there on every row)."""
        names = []
        for item in self.items():
            name = item.name
            if name != DIVIDER:
                assert TIME.search(name), f"no time in {name!r}"
            names.append(TIME.sub("", name))
        return names

    def descriptions(self):
        return [item.description for item in self.items()]

    def click_line(self, index):
        import pyatspi
        item = self.items()[index]
        x, y, width, height = item.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        self.app.session.xdotool("mousemove", "--sync", str(x + width // 2),
                                 str(y + height // 2), "click", "1")

    def announcement(self):
        import pyatspi
        status = self.app.find(lambda a: a.getRole() == pyatspi.ROLE_LABEL and
                               (a.name or "").startswith("新しい行: "))
        return TIME.sub("", status.name) if status is not None else None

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
        "plus\t0日2時37分\t157\t0日2時30分\t150\t15\tdown\t0日2時30分\t150\t2.50",
        "equals\t0日5時10分\t310\t0日5時15分\t315\t15\tup\t1日0時0分\t465\t7.75",
        "minus\t1日0時0分\t465\t1日0時0分\t465\t15\tdown\t1日0時0分\t465\t7.75",
        "equals\t2日0時0分\t930\t2日0時0分\t930\t15\tup\t−1日0時0分\t-465\t-7.75"])

    def copied():
        text = session.clipboard()
        lines = text.split("\n")
        assert all(ISO_TIME.match(line) for line in lines[1:-1]), text
        return "\n".join([lines[0]] + [ISO_TIME.sub("", line) for line in lines[1:]])

    w.expect("すべてコピー on the X clipboard", copied, wanted)

    # Every row is on disk already; the next run shows them again.
    with open(os.path.join(data_home, "movrelta", "tape"), encoding="utf-8") as kept:
        assert len(kept.read().splitlines()) == 5
    # Moved by the user, clear of the calculator: the next run opens it there.
    mx, my, mw, mh = main_frame
    session.xdotool("windowmove", "--sync", tape.wid, "40", str(my + mh + 8))
    moved = w.frame(tape.wid)
    settings = os.path.join(data_home, "config", "movrelta", "movrelta.ini")

    def kept_place():
        try:
            with open(settings, encoding="utf-8") as f:
                text = f.read()
        except FileNotFoundError:
            return False
        return f"tapeX={moved[0]}\n" in text and f"tapeY={moved[1]}\n" in text

    wait_for("the tape window's new place kept", kept_place)
    w.proc.terminate()
    w.proc.wait(10)
    again = App(session, [program], env=env)
    again.key("ctrl+t")
    reopened = Tape(again)
    again.expect("tape after a restart", reopened.lines,
                 [PLUS, EQUALS, DIVIDER, MINUS, EQUALS2])
    assert again.frame(reopened.wid) == moved, (again.frame(reopened.wid), moved)
    print(f"ok - tape window where it was left: {moved}")
    corrections(again, reopened)


def corrections(w, tape):
    """F2, Delete and Ctrl+Z on the calculation the calculator is still in."""
    import pyatspi
    result = lambda: w.text_of("計算結果")
    entry = lambda: w.text_of("入力")
    session = w.session
    session.xdotool("windowactivate", "--sync", w.wid)
    # 2 h 37 min + 5 h 10 min - 1 h 7 min -, typed: 150 + 315 - 75.
    w.type("0.2.37.+0.5.10.-0.1.7.-")
    w.expect("result as typed", result, "   0日   6時  30分  ")
    kept = [PLUS, EQUALS, DIVIDER, MINUS, EQUALS2, DIVIDER]
    w.expect("the new calculation on the tape", tape.lines, kept + [
        "プラス、入力 2時37分、切り捨てで 2時30分、結果 2時30分、2.50時間",
        "マイナス、入力 5時10分、切り上げで 5時15分、結果 1日0時0分、7.75時間",
        "マイナス、入力 1時7分、切り上げで 1時15分、結果 6時30分、6.50時間"])
    typed_entry = entry()

    # F2 on the first row, a new amount, Enter: as if 1:50 had been typed
    # there (rounded down to 1 h 45 min): 105 + 315 - 75.
    tape.click_line(6)
    # The window manager gives the clicked window the keyboard, in its own time.
    w.wait_keyboard("the tape window, clicked", tape.wid)
    w.key("F2")
    editor = wait_for("the correction editor", lambda: w.find(
        lambda a: a.getRole() == pyatspi.ROLE_TEXT and a.name == "訂正する入力"))
    assert editor is not None
    w.key("ctrl+a")
    w.type("1:50")
    w.key("Return")
    corrected = kept + [
        "プラス、入力 1時50分、切り捨てで 1時45分、結果 1時45分、1.75時間",
        "マイナス、入力 5時10分、切り上げで 5時15分、結果 7時0分、7.00時間",
        "マイナス、入力 1時7分、切り上げで 1時15分、結果 5時45分、5.75時間"]
    w.expect("the calculation worked out again", tape.lines, corrected)
    w.expect("the result display follows", result, "   0日   5時  45分  ")
    w.expect("the corrected row read over AT-SPI", lambda: tape.descriptions()[6],
             "訂正済み、元の入力 2時37分")
    assert entry() == typed_entry, (entry(), typed_entry)

    # Delete the second row: the pending "+" of the first applies to the third.
    tape.click_line(7)
    w.key("Delete")
    w.expect("the row deleted", tape.lines, corrected[:7] + [
        "マイナス、入力 1時7分、切り上げで 1時15分、結果 3時0分、3.00時間"])
    w.expect("the result display after the deletion", result, "   0日   3時   0分  ")

    # Ctrl+Z twice: the deletion, then the correction, undone.
    w.key("ctrl+z")
    w.expect("the deletion undone", tape.lines, corrected)
    w.expect("the result after one undo", result, "   0日   5時  45分  ")
    w.key("ctrl+z")
    w.expect("the correction undone", tape.lines, kept + [
        "プラス、入力 2時37分、切り捨てで 2時30分、結果 2時30分、2.50時間",
        "マイナス、入力 5時10分、切り上げで 5時15分、結果 1日0時0分、7.75時間",
        "マイナス、入力 1時7分、切り上げで 1時15分、結果 6時30分、6.50時間"])
    w.expect("the result as typed again", result, "   0日   6時  30分  ")
    assert tape.descriptions()[6] == "", tape.descriptions()[6]
    pasted_lists(w, tape, kept + [
        "プラス、入力 2時37分、切り捨てで 2時30分、結果 2時30分、2.50時間",
        "マイナス、入力 5時10分、切り上げで 5時15分、結果 1日0時0分、7.75時間",
        "マイナス、入力 1時7分、切り上げで 1時15分、結果 6時30分、6.50時間"])


def pasted_lists(w, tape, before):
    """A column pasted after AC is summed; a block of start and end columns
    pasted after "-" is subtracted; each row a tape row; one Ctrl+Z takes the
    block back."""
    result = lambda: w.text_of("計算結果")
    entry = lambda: w.text_of("入力")
    operator = lambda: w.mark("演算子")
    session = w.session
    session.xdotool("windowactivate", "--sync", w.wid)
    w.click("btnac")
    session.set_clipboard("1:30\n3:25\n2:30\n")
    w.key("ctrl+v")
    w.expect("a pasted column summed", result, "   0日   7時  30分  ")
    w.expect("the entry after the column", entry, "   0日   0時   0分  ")
    column = before + [
        DIVIDER,
        "プラス、入力 1時30分、結果 1時30分、1.50時間",
        "プラス、入力 3時25分、切り上げで 3時30分、結果 5時0分、5.00時間",
        "プラス、入力 2時30分、結果 7時30分、7.50時間"]
    w.expect("a row for each of the column's rows", tape.lines, column)

    w.type("-")
    session.set_clipboard("開始\t終了\r\n18:00\t19:30\r\n22:00\t0:15\r\n")
    w.key("ctrl+v")
    w.expect("a pasted block subtracted", result, "   0日   3時  45分  ")
    w.expect("the operator still pending", operator, "-")
    block = column + [
        "マイナス、入力 0時0分、結果 7時30分、7.50時間",
        "マイナス、入力 1時30分、結果 6時0分、6.00時間",
        "マイナス、入力 2時15分、結果 3時45分、3.75時間"]
    w.expect("a row for each of the block's spans", tape.lines, block)

    tape.click_line(len(block) - 1)
    w.key("ctrl+z")
    w.expect("the block taken back by one undo", tape.lines, block[:-2])
    w.expect("the result before the block", result, "   0日   7時  30分  ")


def scaled(session, program, data_home):
    """At twice the size on 1920x1080 (960x540 device-independent pixels)
    the tape opens on the screen and clear of the calculator, shrunk where
    it must be; the place it is left at there is not used at the normal
    size, where it would stand elsewhere."""
    env = {"XDG_DATA_HOME": data_home, "XDG_CONFIG_HOME": os.path.join(data_home, "config")}
    ini = os.path.join(data_home, "config", "movrelta", "movrelta.ini")
    width, height = 1920, 1080

    def opened(scale):
        w = App(session, [program], env=dict(env, QT_SCALE_FACTOR=scale))
        w.key("ctrl+t")
        tape = Tape(w)
        main_frame = w.frame()
        # Placed by the program, then mapped by the window manager.
        frame = wait_for("the tape placed", lambda: (lambda f: f if f[2] > 1 else None)(
            w.frame(tape.wid)))
        assert not overlaps(frame, main_frame), (scale, frame, main_frame)
        x, y, fw, fh = frame
        assert x >= 0 and y >= 0 and x + fw <= width and y + fh <= height, (scale, frame)
        return w, tape, frame

    w, tape, frame = opened("2")
    # Closed there: its place is kept, with the scale it was kept at.
    session.xdotool("windowmove", "--sync", tape.wid, str(frame[0]), str(frame[1] + 2))
    wait_for("the tape's place kept", lambda: os.path.exists(ini) and
             "tapeScale=200" in open(ini, encoding="utf-8").read())
    w.proc.terminate()
    w.proc.wait(10)
    print(f"ok - at twice the size the tape opens at {frame}, clear of the calculator")
    w, tape, frame = opened("1")
    w.proc.terminate()
    w.proc.wait(10)
    print(f"ok - the place kept at twice the size is not used at the normal one: {frame}")


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    xsession.require(atspi=True, wm="openbox", clipboard=True)
    program = os.path.abspath(sys.argv[1])
    with XSession(wm="openbox") as session:
        scenario(session, program, os.path.join(session.workdir, "data"))
    with XSession(screen="1920x1080x24", wm="openbox") as session:
        scaled(session, program, os.path.join(session.workdir, "data"))
    print("tape end-to-end: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
