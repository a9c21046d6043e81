#!/usr/bin/env python3
"""Two real movrelta windows at once on one tape and one settings file,
under Xvfb and a window manager: rows typed in turn in both are all kept;
a day length set in one stays when the other then moves its tape window,
and the other takes it over as soon as it is active again; the keys,
comments and sections of a settings file written by hand stay as they
were.

Usage: two_windows_end_to_end.py PATH/TO/movrelta
Exits 77 (skipped) only when Xvfb, xdotool, D-Bus, AT-SPI or openbox are
missing.
"""

import os
import re
import sys
import subprocess

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import xsession  # noqa: E402
from xsession import App, XSession, wait_for  # noqa: E402

BY_HAND = "; kept by hand\n[General]\nfutureOption=yes\n\n[Other]\nnote=x\n"
# What the file holds at the end: the day length set in A, the place of
# B's tape window, and every line written by hand where it was.
KEPT = re.compile(r"; kept by hand\n\[General\]\ndayMinutes=540\nfutureOption=yes\n"
                  r"tapeHeight=\d+\ntapeWidth=\d+\ntapeX=-?\d+\ntapeY=-?\d+\n\n"
                  r"\[Other\]\nnote=x\n\Z")


class Window(App):
    """One of two programs with the same title: found by its process."""

    def find_window(self, name):
        result = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid",
                                 str(self.proc.pid), "--name", name],
                                env=self.session.env, capture_output=True, text=True)
        return result.stdout.strip()

    def activate(self):
        self.session.xdotool("windowactivate", "--sync", self.wid)
        wait_for("the window active", lambda: self.session.run(
            ["xdotool", "getactivewindow"]).strip() == str(int(self.wid, 0)))

    def result(self):
        return self.text_of("計算結果")


def read(path):
    try:
        with open(path, encoding="utf-8") as file:
            return file.read()
    except FileNotFoundError:
        return ""


def scenario(session, program):
    home = session.workdir
    env = {"XDG_DATA_HOME": os.path.join(home, "data"),
           "XDG_CONFIG_HOME": os.path.join(home, "config")}
    ini = os.path.join(home, "config", "movrelta", "movrelta.ini")
    os.makedirs(os.path.dirname(ini))
    with open(ini, "w", encoding="utf-8") as file:
        file.write(BY_HAND)

    # Clicked: a click goes to the window under the pointer and makes it
    # the active one, as a user switching between the two does.
    a = Window(session, [program], env=env)
    session.xdotool("windowmove", "--sync", a.wid, "20", "20")
    a.click("btn1", "btnd", "btnplus", "btn2", "btnd", "btnplus")
    a.expect("A's result", a.result, "   3日   0時   0分  ")
    b = Window(session, [program], env=env)
    # Side by side, so a click meets the window it is meant for.
    session.xdotool("windowmove", "--sync", b.wid, "520", "20")
    b.click("btn5", "btnd", "btnplus")
    b.expect("B's result", b.result, "   5日   0時   0分  ")
    a.click("btn7", "btnd", "btnplus")
    a.expect("A's result", a.result, "  10日   0時   0分  ")

    # A sets a 9-hour day in its settings dialog.
    a.activate()
    a.key("ctrl+comma")
    hours = wait_for("the settings dialog", lambda: a.find(
        lambda x: x.name == "1日の勤務時間（時間）"))
    # Made before it is shown: the keys wait until it has the keyboard.
    import pyatspi
    wait_for("the day length to have the keyboard",
             lambda: xsession.has_state(hours, pyatspi.STATE_FOCUSED))
    a.key("ctrl+a")
    a.type("9")
    a.key("Tab", "ctrl+a")
    a.type("0")
    a.key("Return")
    wait_for("the day length kept", lambda: "dayMinutes=540\n" in read(ini))
    print("ok - A's day length in the file")

    # B, active again, works with A's day length before it saves anything.
    b.click("btnac", "btn9", "btnh", "btnent")
    b.expect("B's result with a 9-hour day", b.result, "   1日   0時   0分  ")

    # B moves its tape window: its place is kept, A's day length too.
    b.activate()
    b.key("ctrl+t")
    tape = wait_for("B's tape window", lambda: b.find_window("^テープ$")).split()[0]
    session.xdotool("windowmove", "--sync", tape, "60", "400")
    wait_for("B's tape window's place kept", lambda: "tapeX=" in read(ini))
    text = read(ini)
    assert KEPT.match(text), f"the settings file holds {text!r}"
    print(f"ok - both windows' settings and the lines written by hand kept: {text!r}")

    # Every row either window made is on the tape: a third run shows them.
    for p in (a, b):
        p.proc.terminate()
        p.proc.wait(10)
    again = Window(session, [program], env=env)
    again.key("ctrl+t")
    wait_for("the tape window", lambda: again.find_window("^テープ$"))

    def entries():
        found = again.find(lambda x: x.getRole() == pyatspi.ROLE_LIST and x.name == "テープ")
        if found is None:
            return []
        found.clear_cache()
        names = []
        for i in range(found.childCount):
            item = found.getChildAtIndex(i)
            item.clear_cache()
            match = re.search(r"入力 (\S+?)、", item.name or "")
            if match:
                names.append(match.group(1))
        return names

    # B's 9 hours read as one day of the 9-hour day now kept.
    again.expect("every row of both windows", lambda: sorted(entries()),
                 sorted(["1日0時0分", "2日0時0分", "5日0時0分", "7日0時0分", "1日0時0分"]))


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    xsession.require(atspi=True, wm="openbox")
    program = os.path.abspath(sys.argv[1])
    with XSession(wm="openbox") as session:
        scenario(session, program)
    print("two windows end-to-end: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
