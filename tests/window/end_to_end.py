#!/usr/bin/env python3
"""Runs the real movrelta under Xvfb: clicks and types with X input events
(xdotool) at the window's layout coordinates, and reads what the window
shows through the accessibility bus (AT-SPI), as a screen reader would.

Without a window manager it goes through the calculator; with one (started
by the test) it checks what only a window manager shows: the frame and its
place, the decorations, and the error box.

Usage: end_to_end.py [--window-manager NAME] PATH/TO/movrelta
Exits 77 (skipped) only when Xvfb, xdotool, xclip, D-Bus, AT-SPI or the
window manager are missing.
"""

import argparse
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import xsession  # noqa: E402
from xsession import App, XSession, wait_for  # noqa: E402

ZERO = "   0日   0時   0分  "
SCREEN = (1024, 768)
CLIENT = (413, 196)


def error_text(w):
    import pyatspi
    message = wait_for("the error text", lambda: w.find(
        lambda a: a.getRole() == pyatspi.ROLE_LABEL and "整数" in (a.name or "")))
    return message.name


def scenario(session, program):
    w = App(session, [program])
    result = lambda: w.text_of("計算結果")
    entry = lambda: w.text_of("入力")
    unit = lambda: w.text_of("丸め単位")
    operator = lambda: w.mark("演算子")

    # Centred on the whole screen, at the client size of the layout.
    x, y, width, height = w.geometry()
    assert (width, height) == CLIENT, (width, height)
    assert abs(x - (SCREEN[0] - CLIENT[0]) // 2) <= 1, (x, y)
    assert abs(y - (SCREEN[1] - CLIENT[1]) // 2) <= 1, (x, y)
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
    w.key("alt+a", "alt+shift+b", "alt+Return")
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
    w.expect("error box", lambda: error_text(w), "'' は整数ではありません.")
    session.xdotool("windowfocus", "--sync", box)
    w.key("Return")
    wait_for("the error box to close", lambda: not w.find_window("^Movrelta$"))
    w.expect("result unchanged", result, "   5日   1時   0分  ")
    w.click("Edit3")
    w.type("15")
    w.click("btnac")
    w.expect("all clear", result, ZERO)

    # Keypad Enter is Return: it clicks a focused button, else it is equals.
    w.click("btn1", "btnd", "btnplus")
    w.key("KP_Enter")
    w.expect("keypad Enter after clicking +", operator, "+")
    w.expect("result", result, "   1日   0時   0分  ")
    w.type("3.")
    w.key("KP_Enter")
    w.expect("keypad Enter after typing", operator, "")
    w.expect("result", result, "   4日   0時   0分  ")

    # With Alt, Enter and Backspace type nothing; Space never clicks a
    # focused button (plain, it is a blank that the calculator ignores).
    w.click("btnac", "btn5")
    w.key("alt+Return", "alt+BackSpace", "alt+space", "space")
    w.click("btnh")  # handled after the keys, so their effects show by now
    w.expect("entry after Alt+Enter, Alt+Backspace, Space", entry, "   0日   5時   0分")
    w.expect("result", result, ZERO)

    # The unit field's own menu, opened by a real right click, speaks
    # Japanese like the rest of the window (Qt's translations are loaded).
    focus = xsession.FocusEvents()
    left, top, width, height = xsession.MAIN_LAYOUT["Edit3"]
    w.click_at(left + width // 2, top + height // 2, button=3)
    w.key("Down")  # selects the first item that is enabled
    import pyatspi
    item = focus.wait("an item of the unit field's menu",
                      lambda a: a.get_role() == pyatspi.ROLE_MENU_ITEM)
    focus.close()
    # "切り取り(T)\tCtrl+X" is read as 切り取り; separators have no name.
    items = [re.sub(r"\(.\)$", "", name.split("\t")[0])
             for name in xsession.menu_items(item.get_parent()) if name]
    assert items == ["元に戻す", "やり直す", "切り取り", "コピー", "貼り付け", "削除",
                     "すべてを選択"], items
    print(f"ok - the unit field's menu: {items}")
    w.key("Escape")
    w.expect("unit field unchanged", unit, "15")
    assert w.proc.poll() is None, "the program ended"

    # The switch in any letter case, among other arguments.
    w.proc.terminate()
    w.proc.wait(10)
    rpn = App(session, [program, "extra", "-RpN"])
    rpn.expect("mode mark", lambda: rpn.mark("入力モード"), "RPN MODE")
    import pyatspi
    mark = rpn.find(lambda a: a.description == "入力モード")
    mark_width = mark.queryComponent().getExtents(pyatspi.WINDOW_COORDS).width
    assert mark_width > 31, f"the mode mark kept its designed width: {mark_width}"
    # 1 day loaded by Enter stays in the entry, so 1d - 1d2h is -2h.
    rpn.type("1.")
    rpn.key("Return")
    rpn.click("btn2", "btnh", "btnminus")
    rpn.expect("RPN result", lambda: rpn.text_of("計算結果"), "   0日   2時   0分 -")


# _MOTIF_WM_HINTS: its flags, functions and decorations, and the bits of
# each that stand for the title bar's buttons.
MOTIF_FUNCTIONS, MOTIF_DECORATIONS = 1, 2
MOTIF_BUTTONS = {"minimise": (0x08, 0x20), "maximise": (0x10, 0x40), "close": (0x20, None)}


def motif_buttons(session, wid):
    """The buttons a window's Motif hints offer, as a window manager that
    draws its own title bar reads them."""
    value = session.property(wid, "_MOTIF_WM_HINTS")
    assert value, f"window {wid} has no _MOTIF_WM_HINTS"
    flags, functions, decorations = (int(v, 0) for v in value.split(",")[:3])
    offered = set()
    for name, (function_bit, decoration_bit) in MOTIF_BUTTONS.items():
        by_function = not flags & MOTIF_FUNCTIONS or functions & 1 or functions & function_bit
        by_decoration = (decoration_bit is None or not flags & MOTIF_DECORATIONS or
                         decorations & 1 or decorations & decoration_bit)
        if by_function and by_decoration:
            offered.add(name)
    return offered


def framed_scenario(session, program):
    w = App(session, [program])
    first_frame = w.frame()
    unit = lambda: w.text_of("丸め単位")
    entry = lambda: w.text_of("入力")

    # A title bar, and the whole frame centred, where it first appeared.
    left, right, top, bottom = wait_for("the frame extents", w.frame_extents)
    assert top > bottom, (left, right, top, bottom)
    x, y, width, height = w.frame()
    assert (width, height) == (CLIENT[0] + left + right, CLIENT[1] + top + bottom), (width, height)
    assert abs(x - (SCREEN[0] - width) // 2) <= 1, (x, y, width, height)
    assert abs(y - (SCREEN[1] - height) // 2) <= 1, (x, y, width, height)
    assert (x, y, width, height) == first_frame, ("moved after mapping", first_frame)
    assert w.geometry() == (x + left, y + top) + CLIENT, w.geometry()
    print(f"ok - frame {width}x{height}+{x}+{y} centred on {SCREEN[0]}x{SCREEN[1]}")

    # Minimise and close, but neither maximise nor resize.
    actions = session.property(w.wid, "_NET_WM_ALLOWED_ACTIONS") or ""
    for wanted in ("_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MOVE"):
        assert wanted in actions, (wanted, actions)
    for unwanted in ("_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT",
                     "_NET_WM_ACTION_RESIZE"):
        assert unwanted not in actions, (unwanted, actions)
    assert w.title() == "Movrelta - Movrelta 開発チーム", w.title()
    assert motif_buttons(session, w.wid) == {"minimise", "close"}, motif_buttons(session, w.wid)
    print("ok - decorations: minimise and close only")

    # Pasted markup stays as it is, in the field and in the error box.
    markup = "<b>9</b>&amp;"
    session.set_clipboard(markup)
    w.click("Edit3")
    w.key("ctrl+a", "ctrl+v")
    w.expect("pasted unit", unit, markup)
    w.click("btnplus")
    box = wait_for("the error box", lambda: w.find_window("^Movrelta$")).split()[0]
    assert w.title(box) == "Movrelta", w.title(box)
    assert session.property(box, "WM_TRANSIENT_FOR") is not None, "the box has no owner"
    assert motif_buttons(session, box) == {"close"}, motif_buttons(session, box)
    w.expect("error box", lambda: error_text(w), f"'{markup}' は整数ではありません.")
    # The window takes no clicks while the box is up.
    w.click("btn7")
    session.xdotool("windowfocus", "--sync", box)
    w.key("Return")
    wait_for("the error box to close", lambda: not w.find_window("^Movrelta$"))
    w.expect("entry untouched", entry, ZERO)
    w.expect("unit kept", unit, markup)
    w.click("btn7")
    w.expect("window usable again", entry, "   0日   0時   0分    7")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--window-manager")
    parser.add_argument("program")
    args = parser.parse_args()
    xsession.require(atspi=True, wm=args.window_manager, clipboard=True)
    program = os.path.abspath(args.program)
    with XSession(screen=f"{SCREEN[0]}x{SCREEN[1]}x24", wm=args.window_manager) as session:
        if args.window_manager:
            framed_scenario(session, program)
        else:
            scenario(session, program)
    print("end-to-end: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
