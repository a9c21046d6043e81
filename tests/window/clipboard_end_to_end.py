#!/usr/bin/env python3
"""Copy and paste of the real movrelta through the real X clipboard: Ctrl+C
and Ctrl+V typed with X key events (xdotool), the context menu driven from
the keyboard, the clipboard read and set from outside with xclip, and the
window read back over AT-SPI. The window starts with a settings folder of
its own, so the user's settings play no part.

Usage: clipboard_end_to_end.py PATH/TO/movrelta
Exits 77 (skipped) only when Xvfb, xdotool, xclip, D-Bus or AT-SPI are missing.
"""

import contextlib
import os
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import xsession  # noqa: E402
from xsession import App, XSession, wait_for  # noqa: E402

ZERO = "   0日   0時   0分  "


class Clipboard:
    """The X clipboard (or the selection a middle click pastes, "primary") as
    another program sees it."""

    def __init__(self, session, selection="clipboard"):
        self.session = session
        self.selection = selection

    def read(self):
        result = subprocess.run(["xclip", "-selection", self.selection, "-o"],
                                env=self.session.env, capture_output=True, timeout=10)
        return result.stdout.decode("utf-8") if result.returncode == 0 else None

    def write(self, text):
        # xclip stays behind to serve the text until another program owns
        # the clipboard; it ends with the X server at the latest.
        subprocess.run(["xclip", "-selection", self.selection, "-i"], env=self.session.env,
                       input=text.encode("utf-8"), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True, timeout=10)
        wait_for("the clipboard to hold the text", lambda: self.read() == text)

    def expect(self, what, wanted):
        try:
            wait_for(what, lambda: self.read() == wanted, timeout=5)
        except AssertionError:
            raise AssertionError(f"{what}: wanted {wanted!r}, the clipboard holds {self.read()!r}")
        print(f"ok - {what}: {wanted!r}")


@contextlib.contextmanager
def stopped_owner(session, selection, text):
    """A program that holds SELECTION with TEXT, stopped while the block runs:
    it would hold every request for its text for seconds."""
    owner = session.spawn(["xclip", "-quiet", "-selection", selection, "-i"],
                          stdin=subprocess.PIPE)
    owner.stdin.write(text.encode())
    owner.stdin.close()
    wait_for(f"the {selection} owner's text", lambda: Clipboard(session, selection).read() == text)
    os.kill(owner.pid, signal.SIGSTOP)
    try:
        yield
    finally:
        os.kill(owner.pid, signal.SIGCONT)


def menu_opens(w, what, click, limit):
    """CLICK opens a menu within LIMIT seconds; Escape closes it again."""
    shown = visible_windows(w)
    started = time.monotonic()
    click()
    wait_for(what, lambda: len(visible_windows(w)) > len(shown), timeout=20)
    elapsed = time.monotonic() - started
    assert elapsed < limit, f"{what} took {elapsed:.1f} s"
    print(f"ok - {what} opened in {elapsed:.1f} s")
    w.key("Escape")
    wait_for(f"{what} to close", lambda: len(visible_windows(w)) == len(shown))


def visible_windows(app):
    result = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(app.proc.pid)],
                            env=app.session.env, capture_output=True, text=True)
    return result.stdout.split()


def error_box(session, w, wanted, timeout=10):
    """Waits for the error box, checks its text and closes it with Enter."""
    import pyatspi
    box = wait_for("the error box", lambda: w.find_window("^Movrelta$"), timeout=timeout).split()[0]
    message = wait_for("the error text", lambda: w.find(
        lambda a: a.getRole() == pyatspi.ROLE_LABEL and a.name and a.name.endswith(".")))
    assert message.name == wanted, message.name
    print(f"ok - error box: {message.name!r}")
    session.xdotool("windowfocus", "--sync", box)
    w.key("Return")
    wait_for("the error box to close", lambda: not w.find_window("^Movrelta$"))
    # Without a window manager nothing gives the focus back.
    session.xdotool("windowfocus", "--sync", w.wid)


def scenario(session, program):
    config = os.path.join(session.workdir, "config")
    w = App(session, [program], env={"XDG_CONFIG_HOME": config})
    clipboard = Clipboard(session)
    result = lambda: w.text_of("計算結果")
    entry = lambda: w.text_of("入力")
    unit = lambda: w.text_of("丸め単位")

    # Nothing was copied yet: no program holds the clipboard.
    w.key("ctrl+v")
    error_box(session, w, "クリップボードに文字列がありません.")
    w.expect("entry unchanged by an empty clipboard", entry, ZERO)

    # 7 h 45 min is one working day.
    w.click("btn7", "btnh", "btn4", "btn5", "btnm")
    w.type("=")
    w.expect("result", result, "   1日   0時   0分  ")

    # Ctrl+C copies the result as the display shows it; the typed control
    # code changes nothing in the calculator.
    w.click("btn3")
    w.key("ctrl+c")
    clipboard.expect("Ctrl+C", "   1日   0時   0分  ")
    w.expect("entry keeps the typed digit", entry, "   0日   0時   0分    3")

    # Ctrl+V reads another program's text into the entry, as R would.
    clipboard.write("2時30分")
    w.key("ctrl+v")
    w.expect("entry after Ctrl+V", entry, "   0日   2時  30分  ")
    w.type("+")
    w.expect("pasted amount added", result, "   1日   2時  30分  ")

    # The context menu from the keyboard: 形式を指定してコピー, then the
    # second form (compact). The pointer is moved off so it selects nothing.
    session.xdotool("mousemove", "0", "0")
    shown = visible_windows(w)
    w.key("Menu")
    wait_for("the context menu by the Menu key", lambda: len(visible_windows(w)) > len(shown))
    w.key("Escape")
    wait_for("the context menu to close", lambda: len(visible_windows(w)) == len(shown))
    w.key("shift+F10")
    wait_for("the context menu", lambda: len(visible_windows(w)) > len(shown))
    w.key("Down", "Down", "Right", "Down", "Return")
    wait_for("the context menu to close", lambda: len(visible_windows(w)) == len(shown))
    clipboard.expect("copied in the compact form", "1日2時30分")

    # 常に手前に表示 (the seventh item) is kept in the settings file, and the
    # window stays the same X window, shown all along.
    settings = os.path.join(config, "movrelta", "movrelta.ini")
    w.key("shift+F10")
    wait_for("the context menu", lambda: len(visible_windows(w)) > len(shown))
    w.key("Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return")
    wait_for("the setting to be kept", lambda: os.path.exists(settings) and
             "alwaysOnTop=true" in open(settings).read())
    assert w.wid in visible_windows(w), "the window was replaced or hidden"
    print("ok - always on top: kept, same window")

    # Pasted back after all clear: the same amount in the entry.
    w.type("a")
    w.expect("all clear", result, ZERO)
    w.key("ctrl+v")
    w.expect("own copy pasted", entry, "   1日   2時  30分  ")
    w.type("=")
    w.expect("result from the pasted entry", result, "   1日   2時  30分  ")

    # Text that is not an amount: the usual error box, and nothing changes.
    clipboard.write("abc")
    w.key("ctrl+v")
    error_box(session, w, "'abc' は時間として読めません.")
    w.expect("result unchanged", result, "   1日   2時  30分  ")
    w.expect("entry unchanged", entry, ZERO)

    # A whole log on the clipboard: refused at once, a list too long to
    # read; on one line, the message quotes its start.
    log = "2024-05-01 12:00:01 started\n" * 40000
    clipboard.write(log)
    w.key("ctrl+v")
    error_box(session, w, "貼り付けられる表は 64 KiB までです.")
    w.expect("entry unchanged by a log", entry, ZERO)
    log = "2024-05-01 12:00:01 started " * 40000
    clipboard.write(log)
    w.key("ctrl+v")
    error_box(session, w, "'" + log[:40] + "…' は時間として読めません.")
    w.expect("entry unchanged by a log of one line", entry, ZERO)

    # The program holding the clipboard is stopped: it would hold every
    # request for seconds. The window asks it once, gives up after about a
    # second and says so; before, Ctrl+V froze the window for 15 s.
    with stopped_owner(session, "clipboard", "3時"):
        started = time.monotonic()
        w.key("ctrl+v")
        error_box(session, w, "クリップボードを読めません: 持ち主のプログラムが応答しません.",
                  timeout=6)
        print(f"ok - answered in {time.monotonic() - started:.1f} s with the owner stopped")
        w.expect("entry unchanged by a stopped owner", entry, ZERO)
        # In the unit field, Ctrl+V leaves the field as it is; so does
        # Shift+Insert.
        w.click("Edit3")
        for keys in ("ctrl+v", "shift+Insert"):
            started = time.monotonic()
            w.key(keys, "End", "5")
            w.expect(f"unit field after {keys} with the owner stopped", unit, "155")
            print(f"ok - {keys} in the unit field answered in {time.monotonic() - started:.1f} s")
            w.key("BackSpace")
            w.expect("unit field", unit, "15")
        # The field's own menu, which offers 貼り付け only when the clipboard
        # has text, opens without waiting for the owner. (xdotool's
        # synchronous move waits for a pointer that does not move: it is
        # moved off first.)
        left, top, width, height = w.layout["Edit3"]
        session.xdotool("mousemove", "0", "0")
        menu_opens(w, "the unit field's menu with the owner stopped",
                   lambda: w.click_at(left + width // 2, top + height // 2, button=3), 3)
        # The settings dialog opens on its day-length spin box, whose own
        # menu is built from its line edit's: it opens too. Ctrl+V there is
        # dropped, and the dialog answers Escape at once.
        shown = visible_windows(w)
        w.key("ctrl+comma")
        wait_for("the settings dialog", lambda: len(visible_windows(w)) > len(shown))
        import pyatspi
        hours = w.find(lambda a: a.name == "1日の勤務時間（時間）")
        assert hours is not None, "no day-length spin box"
        x, y, width, height = hours.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        menu_opens(w, "the spin box's menu with the owner stopped",
                   lambda: session.xdotool("mousemove", "--sync", str(x + width // 2),
                                           str(y + height // 2), "click", "3"), 3.5)
        started = time.monotonic()
        w.key("ctrl+v", "Escape")
        wait_for("the settings dialog to close", lambda: len(visible_windows(w)) == len(shown),
                 timeout=20)
        elapsed = time.monotonic() - started
        assert elapsed < 3.5, f"Ctrl+V in the settings dialog held it {elapsed:.1f} s"
        print(f"ok - Ctrl+V in the settings dialog answered in {elapsed:.1f} s")

    # A middle click pastes the selection (PRIMARY); its owner stopped, the
    # unit field stays as it is and the window answers.
    with stopped_owner(session, "primary", "7"):
        left, top, width, height = w.layout["Edit3"]
        session.xdotool("mousemove", "0", "0")
        started = time.monotonic()
        w.click_at(left + width // 2, top + height // 2, button=2)
        w.key("End", "5")
        w.expect("unit field after a middle click with the owner stopped", unit, "155")
        elapsed = time.monotonic() - started
        assert elapsed < 4, f"the middle click held the window {elapsed:.1f} s"
        print(f"ok - middle click answered in {elapsed:.1f} s")
        w.key("BackSpace")
        w.expect("unit field", unit, "15")
    # Nothing is left waiting: the next owner's text pastes as usual (the
    # unit field still has the focus).
    clipboard.write("45")
    w.key("ctrl+a", "ctrl+v")
    w.expect("unit field after a new owner", unit, "45")
    w.key("ctrl+a")
    w.type("15")
    w.expect("unit field", unit, "15")

    # In the unit field Ctrl+C and Ctrl+V copy and paste its text.
    w.click("Edit3")
    w.key("ctrl+a", "ctrl+c")
    clipboard.expect("Ctrl+C in the unit field", "15")
    clipboard.write("30")
    w.click("Edit3")
    w.key("ctrl+a", "ctrl+v")
    w.expect("unit field after Ctrl+V", unit, "30")
    w.expect("entry untouched", entry, ZERO)
    assert w.proc.poll() is None, "the program ended"


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    xsession.require(atspi=True)
    if shutil.which("xclip") is None:
        xsession.skip("xclip is not installed")
    with XSession() as session:
        scenario(session, os.path.abspath(sys.argv[1]))
    print("clipboard end-to-end: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
