#!/usr/bin/env python3
"""Runs the real movrelta as a Wayland client of a headless compositor
(weston), with Qt's Wayland plugin. Nothing can send it input from outside,
so every button is pressed through its accessible action and the context
menu is opened through the window's own ("ShowMenu"), as a screen reader
would; the displays are read over AT-SPI.

Checks what differs from X11: the compositor places the windows, so the
tape window's place is neither restored nor kept; 常に手前に表示 is shown
disabled, saying why; and the window asks the compositor for nothing it
refuses (the Wayland plugin has no warning to give).

Usage: wayland_end_to_end.py PATH/TO/movrelta
Exits 77 (skipped) only when weston, D-Bus or AT-SPI are missing.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import xsession  # noqa: E402
from xsession import FocusEvents, WaylandApp, WaylandSession, menu_items, wait_for  # noqa: E402

ZERO = "   0日   0時   0分  "
CLIENT = (413, 196)
KEPT_TAPE = (40, 30, 700, 333)  # a place and size the tape window never has by itself
SETTINGS = ("[General]\nalwaysOnTop=true\ncopyForm=dhm\ndayMinutes=465\nkeepTape=true\n"
            "tapeX={}\ntapeY={}\ntapeWidth={}\ntapeHeight={}\n").format(*KEPT_TAPE)
REFUSED = "このデスクトップ（Wayland）では、ウィンドウを常に手前に表示することが許可されていません"


def menu_item(w, focus, name):
    """Opens the window's context menu through its accessible action and
    returns the item NAME (without its shortcut)."""
    import pyatspi
    focus.seen.clear()
    w.action(w.window("Movrelta - Movrelta 開発チーム"), "ShowMenu")
    first = focus.wait("the context menu", lambda a: a.get_role() == pyatspi.ROLE_MENU_ITEM)
    menu = first.get_parent()
    names = [(n or "").split("\t")[0] for n in menu_items(menu)]
    assert name in names, (name, names)
    return menu.get_child_at_index(names.index(name))


def sensitive(accessible):
    import pyatspi
    return accessible.getState().contains(pyatspi.STATE_SENSITIVE)


def scenario(session, program):
    config = os.path.join(session.workdir, "config")
    os.makedirs(os.path.join(config, "movrelta"))
    settings = os.path.join(config, "movrelta", "movrelta.ini")
    with open(settings, "w") as f:
        f.write(SETTINGS)
    w = WaylandApp(session, [program], env={
        "XDG_CONFIG_HOME": config, "XDG_DATA_HOME": os.path.join(session.workdir, "data")})
    try:
        checks(w, settings)
    except BaseException:
        # Whether the program ended, and what it said, for the failure.
        status = w.proc.poll()
        print(f"the program {'is running' if status is None else f'ended with status {status}'}; "
              f"it wrote to standard error:\n{w.written()}", file=sys.stderr)
        raise


def checks(w, settings):
    import pyatspi
    result = lambda: w.text_of("計算結果")
    entry = lambda: w.text_of("入力")

    form = wait_for("the calculator window", lambda: w.window("Movrelta - Movrelta 開発チーム"))
    extents = form.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
    assert (extents.width, extents.height) == CLIENT, (extents.width, extents.height)
    w.expect("result at start", result, ZERO)

    # 2 h 37 min rounded down, then 5 h 10 min rounded up: one day.
    w.press("2", "時", "3", "7", "分")
    w.expect("entry", entry, "   0日   2時  37分")
    w.press("+")
    w.expect("result after +", result, "   0日   2時  30分  ")
    w.expect("operator mark", lambda: w.mark("演算子"), "+")
    w.press("5", "時", "1", "0", "分", "=")
    w.expect("result after =", result, "   1日   0時   0分  ")

    # The tape, from the context menu: its rows, at the size the compositor
    # gives it, not at the kept place's.
    focus = FocusEvents()
    w.action(menu_item(w, focus, "テープ"), "Press")
    tape = wait_for("the tape window", lambda: w.window("テープ"))
    rows = wait_for("the tape's rows", lambda: w.find(
        lambda a: a.name == "テープ" and a.getRoleName() in ("list", "list box")))
    wait_for("two rows", lambda: rows.childCount >= 2)
    size = tape.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
    assert (size.width, size.height) != KEPT_TAPE[2:], "the kept place was restored"
    print(f"ok - tape window opened at {size.width}x{size.height}, not the kept "
          f"{KEPT_TAPE[2]}x{KEPT_TAPE[3]}")

    # 常に手前に表示: disabled in the menu and in the settings dialog, which
    # says why; the kept setting stays for another desktop.
    on_top = menu_item(w, focus, "常に手前に表示")
    assert not sensitive(on_top), "常に手前に表示 is enabled in the menu"
    w.action(menu_item(w, focus, "設定…"), "Press")
    dialog = wait_for("the settings dialog", lambda: w.window("設定"))
    box = wait_for("the check box", lambda: pyatspi.utils.findDescendant(
        dialog, lambda a: a.name == "常に手前に表示"))
    assert not sensitive(box), "常に手前に表示 is enabled in the dialog"
    assert not box.getState().contains(pyatspi.STATE_CHECKED), "shown as on"
    assert box.description == REFUSED, box.description
    print(f"ok - 常に手前に表示 disabled: {box.description!r}")
    cancel = pyatspi.utils.findDescendant(dialog, lambda a: a.name == "キャンセル")
    w.action(cancel, "Press")
    wait_for("the dialog to close", lambda: w.window("設定") is None)
    focus.close()

    # Still usable; the tape window's place was never written, since the
    # compositor does not tell it.
    w.press("AC")
    w.expect("all clear", result, ZERO)

    def untouched():
        with open(settings) as f:
            return f.read() == SETTINGS

    # Nothing the window shows tells that it has given up keeping the place:
    # watched for longer than it waits after a move before keeping one.
    xsession.holds("the settings file as it was", untouched, 1.5)
    print("ok - settings file untouched: the tape's place not kept")
    assert w.proc.poll() is None, "the program ended"
    errors = w.stop()
    complaints = [line for line in errors.splitlines() if "wayland" in line.lower()]
    assert not complaints, "\n".join(complaints)
    print("ok - no warning from the Wayland plugin")


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    xsession.require_wayland()
    with WaylandSession() as session:
        scenario(session, os.path.abspath(sys.argv[1]))
    print("Wayland end-to-end: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
