#!/usr/bin/env python3
"""結果の計算… in the real movrelta under Xvfb and a window manager: the
dialog opened by Ctrl+K and by the context menu, its fields typed with X
key events, its rounding chosen by the arrow keys and by a click, its live
line read over AT-SPI, OK applied and Escape cancelling; the result display
and the tape's rows read back, and a row's factors corrected with F2.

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


def tape_descriptions(w):
    import pyatspi
    tape = w.find(lambda a: a.getRole() == pyatspi.ROLE_LIST and a.name == "テープ")
    descriptions = []
    for i in range(tape.childCount):
        item = tape.getChildAtIndex(i)
        if item is not None:
            item.clear_cache()
            descriptions.append(item.description)
    return descriptions


def live_line(w):
    import pyatspi
    label = w.find(lambda a: a.getRole() == pyatspi.ROLE_LABEL and "→" in (a.name or ""))
    return label.name if label is not None else None


def dialog_open(w):
    """The dialog's X window, or None."""
    found = w.find_window("^結果の計算$").split()
    return found[0] if found else None


def dialog_item(w, role, name):
    """A control of the dialog: the window's own rounding group has a
    切り捨て and a 切り上げ too, so they are looked for inside the dialog."""
    import pyatspi
    dialog = w.find(lambda a: a.getRole() == pyatspi.ROLE_DIALOG and a.name == "結果の計算")
    assert dialog is not None, "no dialog named 結果の計算"
    found = pyatspi.utils.findDescendant(dialog, lambda a: a.getRole() == role and a.name == name)
    assert found is not None, f"no {name} in the dialog"
    return found


def checked(accessible):
    import pyatspi
    accessible.clear_cache()
    return accessible.getState().contains(pyatspi.STATE_CHECKED)


def kept_settings(data_home):
    path = os.path.join(data_home, "config", "movrelta", "movrelta.ini")
    return open(path).read() if os.path.exists(path) else ""


def scenario(session, program, data_home):
    import pyatspi
    env = {"XDG_DATA_HOME": data_home, "XDG_CONFIG_HOME": os.path.join(data_home, "config")}
    w = App(session, [program], env=env)
    result = lambda: w.text_of("計算結果")
    entry = lambda: w.text_of("入力")
    w.type("0.40.=")
    w.expect("40 hours", result, "   5日   1時  15分  ")

    # Ctrl+K: × 31 ÷ 7, rounded half up to the minute (the defaults).
    w.key("ctrl+k")
    w.wait_keyboard("the dialog by Ctrl+K", wait_for("the dialog", lambda: dialog_open(w)))
    w.type("31")
    w.key("Tab")
    w.type("7")
    w.expect("the live line", lambda: live_line(w),
             "177時間8分34.29秒 → 177時間9分（22日6時39分）")
    w.key("Return")
    wait_for("the dialog to close", lambda: not dialog_open(w))
    w.wait_keyboard("the calculator again")
    w.expect("the result display", result, "  22日   6時  39分  ")
    w.expect("the entry untouched", entry, "   0日   0時   0分  ")
    print("ok - Ctrl+K: × 31 ÷ 7 四捨五入 applied")

    # The context menu's item (the tenth): the unit 60, and Tab to the
    # rounding selected (四捨五入), Right to 切り上げ.
    session.xdotool("mousemove", "0", "0")
    w.key("shift+F10")
    w.key(*(["Down"] * 10), "Return")
    w.wait_keyboard("the dialog by the menu", wait_for("the dialog", lambda: dialog_open(w)))
    w.key("Tab", "Tab", "ctrl+a")
    w.type("60")
    w.expect("the live line for the hour, half up", lambda: live_line(w),
             "177時間9分 → 177時間0分（22日6時30分）")
    w.key("Tab", "Right")
    w.expect("the live line rounded up", lambda: live_line(w),
             "177時間9分 → 178時間0分（22日7時30分）")
    w.key("Return")
    wait_for("the dialog to close", lambda: not dialog_open(w))
    w.wait_keyboard("the calculator again")
    w.expect("rounded up to the hour", result, "  22日   7時  30分  ")
    wait_for("the rounding kept", lambda: "scaleRounding=up" in kept_settings(data_home) and
             "scaleUnit=60" in kept_settings(data_home))
    print("ok - the menu item: 60分単位で切り上げ chosen by the keys, applied and kept")

    # Opened again with that rounding; ÷ 7 and a click on 切り捨て show in
    # the live line, and Escape leaves everything as it was.
    w.key("ctrl+k")
    w.wait_keyboard("the dialog again", wait_for("the dialog", lambda: dialog_open(w)))
    w.expect("the rounding kept is selected",
             lambda: checked(dialog_item(w, pyatspi.ROLE_RADIO_BUTTON, "切り上げ")), True)
    w.key("Tab")
    w.type("7")
    w.expect("÷ 7 rounded up", lambda: live_line(w),
             "25時間25分42.86秒 → 26時間0分（3日2時45分）")
    down = dialog_item(w, pyatspi.ROLE_RADIO_BUTTON, "切り捨て")
    x, y, width, height = down.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    session.xdotool("mousemove", "--sync", str(x + width // 2), str(y + height // 2),
                    "click", "1")
    w.expect("a click on 切り捨て", lambda: live_line(w),
             "25時間25分42.86秒 → 25時間0分（3日1時45分）")
    w.key("Escape")
    wait_for("Escape to close the dialog", lambda: not dialog_open(w))
    w.wait_keyboard("the calculator again")
    w.expect("Escape changed no result", result, "  22日   7時  30分  ")
    kept = kept_settings(data_home)
    assert "scaleRounding=up" in kept, f"Escape changed the settings: {kept!r}"
    print("ok - a click chose 切り捨て; Escape cancelled")

    # The tape: a row for each, their factors in place of an entry.
    w.key("ctrl+t")
    first = "結果の計算、× 31 ÷ 7 四捨五入、5日1時15分 から 結果 22日6時39分、177.15時間"
    second = "結果の計算、× 1 60分単位で切り上げ、22日6時39分 から 結果 22日7時30分、178.00時間"
    w.expect("the tape's rows", lambda: tape_lines(w)[-2:], [first, second])

    # F2 on the first scaling: × 30 ÷ 7 instead; the second follows.
    tape = w.find(lambda a: a.getRole() == pyatspi.ROLE_LIST and a.name == "テープ")
    item = tape.getChildAtIndex(tape.childCount - 2)
    x, y, width, height = item.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    session.xdotool("mousemove", "--sync", str(x + width // 2), str(y + height // 2),
                    "click", "1")
    # The window manager gives the clicked window the keyboard, in its own time.
    w.wait_keyboard("the tape window, clicked", w.find_window("^テープ$"))
    w.key("F2")
    wait_for("the correction editor", lambda: w.find(
        lambda a: a.getRole() == pyatspi.ROLE_TEXT and a.name == "訂正する入力"))
    w.key("ctrl+a")
    w.type("*30/7")
    w.key("Return")
    w.expect("the rows worked out again", lambda: tape_lines(w)[-2:], [
        "結果の計算、× 30 ÷ 7 四捨五入、5日1時15分 から 結果 22日0時56分、171.43時間",
        "結果の計算、× 1 60分単位で切り上げ、22日0時56分 から 結果 22日1時30分、172.00時間"])
    w.expect("the result display follows", result, "  22日   1時  30分  ")
    w.expect("the corrected row tells its first scaling", lambda: tape_descriptions(w)[-2:],
             ["訂正済み、元の入力 × 31 ÷ 7 四捨五入", ""])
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
