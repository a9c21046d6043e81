#!/usr/bin/env python3
"""Runs the real movrelta.exe under Wine in its own Xvfb: clicks and types
with X input events (xdotool) at the layout's coordinates inside the Wine
window, and reads back what the window holds through winprobe.exe, a
small Win32 program running in the same Wine prefix (controls, message
boxes, the clipboard, how glyphs are drawn).

Usage: window_end_to_end.py --inspector WINPROBE.EXE --prefix PREFIX
                            [--screenshots DIR] MOVRELTA.EXE
The prefix is made by wine-prefix.sh when missing. Exits 77 (skipped) only
when Xvfb, xdotool or Wine are missing.

In turn: the layout, styles and fonts (by their pixels: Japanese glyphs
drawn, not boxes); the calculator by mouse and keyboard, focus and the
arrow keys, the unit field typed into and pasted into, the error box and
the window disabled behind it; copy and paste through the clipboard; the
context menu, the version box and the key list; always on top kept in the
settings file across a restart, and the settings dialog; RPN in any letter
case; started minimised or maximised; 144 DPI; the tape window, すべてコピー,
the exported CSV's bytes and the tape after a restart; a row corrected in
place (F2) with the later rows and the result display following, the error
box for an unreadable entry, Delete, Ctrl+Z, Enter and a double click into
the entry, Ctrl+C, the row menu and a corrected row's tooltip; 結果の計算…
by Ctrl+K and by the menu, its rounding chosen by the keys and by a click,
OK and Escape, its rows on the tape and F2 on one, the tape window blocked
while it is up; rows held back by
another process's lock on the tape, written by the window's retry and at
close.
"""

import argparse
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "install"))
import xsession  # noqa: E402
from scale_screenshots import read_xwd  # noqa: E402
from xsession import XSession, wait_for  # noqa: E402

ZERO = "   0日   0時   0分  "
SCREEN = (1024, 768)
CLIENT = (413, 196)
CAPTION = "Movrelta - Movrelta 開発チーム"

# Every control's rectangle in client pixels at 96 DPI: left, top, width, height.
LAYOUT = dict(xsession.MAIN_LAYOUT, **{
    "Label1": (351, 8, 31, 13), "Label2": (351, 22, 31, 13), "Label3": (8, 179, 31, 13),
    "Edit1": (132, 8, 213, 27), "Edit2": (132, 41, 273, 27), "RadioGroup1": (24, 8, 81, 97),
})
CAPTIONS = {
    "Button1": "M", "Button2": "R", "Button3": "BS", "btnac": "AC", "btnc": "C", "btnd": "日",
    "btnh": "時", "btnm": "分", "btnminus": "-", "btnent": "=", "btndot": ".", "btnplus": "+",
    "RadioGroup1": "丸め", **{f"btn{d}": str(d) for d in range(10)},
}
ITEMS = ["切り捨て", "切り上げ", "丸めなし"]

WS_TABSTOP, WS_MAXIMIZEBOX, WS_MINIMIZEBOX = 0x10000, 0x10000, 0x20000
WS_THICKFRAME, WS_SYSMENU, WS_CAPTION = 0x40000, 0x80000, 0xC00000
ES_RIGHT, ES_READONLY, ES_NUMBER = 0x2, 0x800, 0x2000
WS_EX_TOPMOST = 0x8


class Failure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


STARTED = time.monotonic()


def ok(what):
    print(f"ok - {what}  [{time.monotonic() - STARTED:.1f} s]")


class Wine:
    """Wine in the session's display, in the test's own prefix."""

    def __init__(self, session, prefix):
        self.session = session
        self.prefix = prefix
        self.loader = shutil.which("/usr/lib/wine/wine64") or shutil.which("wine64") or \
            shutil.which("wine")
        self.server = shutil.which("/usr/lib/wine/wineserver64") or \
            shutil.which("wineserver64") or shutil.which("wineserver")
        self.env = dict(session.env, WINEPREFIX=prefix, WINELOADER=self.loader,
                        WINESERVER=self.server, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
        if "UTF-8" not in subprocess.run(["locale", "charmap"], capture_output=True,
                                         text=True).stdout:
            self.env["LC_ALL"] = "C.UTF-8"
        # A server left from another display would open the windows there.
        self.stop()
        subprocess.run([self.server, "-p30"], env=self.env, check=True)
        # The first program starts Wine's services and desktop, which outlive
        # it: they must not hold a pipe of ours open.
        subprocess.run([self.loader, "cmd.exe", "/c", "exit"], env=self.env,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=120)

    def spawn(self, argv, **popen):
        return self.session.spawn([self.loader, *argv], env=self.env, **popen)

    def stop(self):
        subprocess.run([self.server, "-k"], env=self.env, capture_output=True)
        subprocess.run([self.server, "-w"], env=self.env, capture_output=True, timeout=30)

    def set_dpi(self, dpi):
        subprocess.run([self.loader, "reg", "add", "HKCU\\Control Panel\\Desktop", "/v",
                        "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f"], env=self.env,
                       check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60)

    def user_folder(self, *parts):
        users = [u for u in glob.glob(os.path.join(self.prefix, "drive_c", "users", "*"))
                 if os.path.basename(u) != "Public"]
        check(len(users) == 1, f"one user folder in the prefix, found {users}")
        return os.path.join(users[0], *parts)


class Inspector:
    """winprobe.exe, answering one JSON request per line."""

    def __init__(self, wine, exe):
        self.wine = wine
        self.exe = exe
        self.proc = wine.spawn([exe], stdin=subprocess.PIPE, stdout=subprocess.PIPE)

    def ask(self, *request):
        self.proc.stdin.write((json.dumps([str(r) for r in request]) + "\n").encode())
        self.proc.stdin.flush()
        line = self.proc.stdout.readline()
        check(line, f"the inspector ended on {request}")
        answer = json.loads(line)
        if isinstance(answer, dict) and "error" in answer:
            raise Failure(f"inspector: {answer['error']} for {request}")
        return answer


class Window:
    """One running movrelta.exe: X input in, the inspector's view out."""

    def __init__(self, wine, inspector, exe, args=()):
        self.session = wine.session
        self.inspector = inspector
        self.proc = wine.spawn([exe, *args])

        def window():
            if self.proc.poll() is not None:
                raise Failure(f"{os.path.basename(exe)} ended with status {self.proc.returncode}")
            return self._found(inspector.ask("dump", "Movrelta - "))

        try:
            found = wait_for("the window", window, timeout=30)
        except Failure:
            raise
        except AssertionError:
            raise Failure(f"no window; the screen shows {inspector.ask('windows')}")
        self.hwnd = found["hwnd"]
        self.xid = wait_for("its X window", lambda: self.x_window(f"^{re.escape(CAPTION)}$"))
        self.session.xdotool("windowfocus", "--sync", self.xid)

    def _found(self, state):
        return state if state.get("found") and state["pid"] else None

    def x_window(self, name_regex):
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name_regex],
                             env=self.session.env, capture_output=True, text=True).stdout.split()
        return out[0] if out else None

    def state(self):
        return self.inspector.ask("dump-hwnd", self.hwnd)

    def controls(self):
        return {c["name"]: c for c in self.state()["controls"] if c["name"]}

    def text(self, name):
        return self.controls()[name]["text"]

    def focused(self):
        """The focused controls; "RadioGroup1" for its selected item."""
        names = []
        for name, c in self.controls().items():
            if c["focused"]:
                group = name.startswith("RadioGroup1.item") and c["checked"]
                names.append("RadioGroup1" if group else name)
        return names

    def click_at(self, x, y, button=1):
        ox, oy = self.state()["origin"]
        # No --sync: with the pointer already there it waits 15 s for a
        # motion that never comes. The server takes the move before the click.
        self.session.xdotool("mousemove", str(ox + x), str(oy + y), "click",
                             str(button))

    def click(self, *names):
        for name in names:
            left, top, width, height = LAYOUT[name]
            self.click_at(left + width // 2, top + height // 2)

    def type(self, text):
        self.session.xdotool("type", "--delay", "30", text)

    def key(self, *keys):
        self.session.xdotool("key", "--delay", "30", *keys)

    def expect(self, what, read, wanted, timeout=5):
        try:
            wait_for(what, lambda: read() == wanted, timeout=timeout)
        except AssertionError:
            raise Failure(f"{what}: wanted {wanted!r}, the window shows {read()!r}")
        ok(f"{what}: {wanted!r}")

    def box(self):
        return self.state()["box"]

    def same_icon(self, xid):
        """Whether the X window XID shows the calculator window's icon (Wine
        hands each window's icons to X as _NET_WM_ICON; a window without
        one of its own gets Wine's)."""
        def icon(window):
            return self.session.run(["xprop", "-id", window, "_NET_WM_ICON"])
        return icon(xid) == icon(self.xid)

    def own_windows(self, cls=None):
        """The program's visible top-level windows (of class CLS)."""
        return [found for found in self.inspector.ask("windows")
                if found["pid"] == self.state()["pid"] and found["hwnd"] != self.hwnd and
                (cls is None or found["class"] == cls)]

    def open_menu(self, how):
        """Opens the context menu by a key or a right click ("right-click")."""
        self.session.xdotool("mousemove", "0", "0")
        if how == "right-click":
            self.click_at(60, 150, button=3)
        else:
            self.key(how)
        wait_for(f"the context menu by {how}", lambda: self.own_windows("#32768"))
        self.wait_menu_loop(f"the context menu by {how}")

    def wait_menu_loop(self, what):
        """A menu is shown before its loop takes the keyboard: keys sent at
        once would still go to the window."""
        wait_for(f"{what} to take the keyboard",
                 lambda: self.inspector.ask("menu-mode", self.hwnd)["menu"])

    def close_menu(self):
        self.key("Escape")
        wait_for("the context menu to close", lambda: not self.own_windows("#32768"))

    def close_box(self):
        """Presses Enter in the error box, as the user would."""
        box_x = wait_for("the error box's X window", lambda: self.x_window("^Movrelta$"))
        self.session.xdotool("windowfocus", "--sync", box_x)
        self.key("Return")
        wait_for("the error box to close", lambda: self.box() is None)
        self.session.xdotool("windowfocus", "--sync", self.xid)

    def close(self):
        self.inspector.ask("close", self.hwnd)
        self.proc.wait(15)


def near(a, b):
    return all(abs(x - y) <= 1 for x, y in zip(a, b))


def check_layout(w):
    state = w.state()
    check(state["dpi"] == 96, f"the prefix is at {state['dpi']} DPI")
    check(tuple(state["client"]) == CLIENT, f"client area {state['client']}")
    check(state["title"] == CAPTION, f"caption {state['title']!r}")
    style = state["style"]
    check(style & WS_CAPTION == WS_CAPTION and style & WS_SYSMENU and style & WS_MINIMIZEBOX,
          f"title bar, system menu and minimise box: style {style:#x}")
    check(not style & (WS_MAXIMIZEBOX | WS_THICKFRAME), f"resizable or maximisable: {style:#x}")
    # Centred on the whole virtual desktop, the frame counted.
    dx, dy, dw, dh = state["desktop"]
    fx, fy, fw, fh = state["frame"]
    check(abs(fx - (dx + (dw - fw) // 2)) <= 1 and abs(fy - (dy + (dh - fh) // 2)) <= 1,
          f"frame {state['frame']} not centred on {state['desktop']}")
    # Windows' screen coordinates are X's: the client area is the X window.
    x_info = w.session.run(["xwininfo", "-id", w.xid])
    x_origin = [int(re.search(f"Absolute upper-left {a}:\\s+(-?\\d+)", x_info).group(1))
                for a in "XY"]
    check(x_origin == state["origin"], f"X window at {x_origin}, client at {state['origin']}")
    ok(f"window: client {CLIENT[0]}x{CLIENT[1]} at 96 DPI, frame {fw}x{fh}+{fx}+{fy} centred, "
       "fixed border, no maximise box")

    controls = w.controls()
    for name, rect in LAYOUT.items():
        check(name in controls, f"no control {name}")
        got = controls[name]["rect"]
        if name.startswith("Label"):
            # A mark grows right and down to fit its caption.
            check(near(got[:2], rect[:2]) and got[2] >= rect[2] - 1 and got[3] >= rect[3] - 1,
                  f"{name} at {got}, wanted {rect}")
        else:
            check(near(got, rect), f"{name} at {got}, wanted {rect}")
    ok(f"{len(LAYOUT)} controls at their rectangles within 1 px")

    for name, caption in CAPTIONS.items():
        check(controls[name]["text"] == caption, f"{name} reads {controls[name]['text']!r}")
    group = LAYOUT["RadioGroup1"]
    for i, item in enumerate(ITEMS):
        c = controls[f"RadioGroup1.item{i}"]
        x, y, width, height = c["rect"]
        check(c["text"] == item, f"item {i} reads {c['text']!r}")
        check(group[0] <= x and x + width <= group[0] + group[2] and group[1] <= y and
              y + height <= group[1] + group[3], f"item {i} at {c['rect']} outside the group")
    ok("captions and the three rounding items inside their group")

    # Edit3 lies over the group's top edge, drawn above its frame: no row of
    # its inside is one line of the frame's colour from edge to edge.
    shot = client_picture(w)
    x, y, width, height = LAYOUT["Edit3"]
    for row in range(y + 2, y + height - 2):
        line = {shot.rgb[((row * shot.width) + col) * 3:((row * shot.width) + col) * 3 + 3]
                for col in range(x + 2, x + width - 2)}
        check(len(line) > 1 or line == {b"\xff\xff\xff"},
              f"the group's frame crosses the unit field in row {row}")
    ok("the unit field is drawn above the group's frame")

    for name in ("Edit1", "Edit2"):
        check(controls[name]["style"] & ES_READONLY, f"{name} is not read-only")
    check(controls["Edit3"]["style"] & (ES_NUMBER | ES_RIGHT) == ES_NUMBER | ES_RIGHT,
          "the unit field is not digits-only and right-aligned")
    stops = [n for n, c in controls.items() if c["style"] & WS_TABSTOP and
             c["class"].lower() in ("edit", "button")]
    check(stops == ["RadioGroup1.item0"], f"tab stops: {stops}")
    ok("displays read-only, unit field digits-only and right-aligned, one tab stop")



def check_fonts(w):
    """The fonts, told by their pixels: Japanese characters come out as glyphs
    of their own, not boxes, and each control shows its text drawn exactly as
    its font draws it."""
    gothic = "ＭＳ ゴシック"
    for face, height, text in ((gothic, -19, "日時分"), ("MS Gothic", -13, "日時分"),
                               ("Tahoma", -11, "日時分切捨上")):
        found = w.inspector.ask("glyphs", face, height, text)
        check(found["distinct"], f"{face} {height}: boxes or blanks: {found}")
        if face != "Tahoma":
            check(found["fixed_pitch"], f"{face} is drawn in a proportional font: {found}")
        ok(f"{face} {-height} px: {text} drawn as distinct glyphs ({found['chosen']!r})")
    for name, face, height, text in (("Edit1", gothic, -19, "0日"), ("Edit2", gothic, -19, "0時"),
                                     ("Edit3", gothic, -13, "15"), ("btn7", "Tahoma", -11, "7"),
                                     ("btnd", "Tahoma", -11, "日"),
                                     ("RadioGroup1.item0", "Tahoma", -11, "切り捨て"),
                                     ("RadioGroup1", "Tahoma", -11, "丸め")):
        found = w.inspector.ask("seen", w.hwnd, w.controls()[name]["id"], face, height, text)
        check(found["seen"], f"{name} does not show {text!r} in {face} {-height} px")
    ok("on the screen: displays in ＭＳ ゴシック 19 px, the unit field 13 px, "
       "keys and the rounding group in Tahoma 11 px")


def key_tips(w):
    """The keypad's tooltips: the key that does the same as the button."""
    def tips():
        return [found["title"] for found in w.own_windows("tooltips_class32")]

    for name, wanted in (("btn7", "7"), ("btnd", "キーなし")):
        left, top, width, height = LAYOUT[name]
        w.session.xdotool("mousemove", "0", "0")
        wait_for("no tooltip", lambda: not tips(), timeout=5)
        ox, oy = w.state()["origin"]
        w.session.xdotool("mousemove", str(ox + left + width // 2), str(oy + top + height // 2))
        w.expect(f"{name}'s tooltip", tips, [wanted])
    w.session.xdotool("mousemove", "0", "0")


def client_picture(w):
    """The window's client area as it is on the screen, once it holds still."""
    x, y = w.state()["origin"]
    previous = None
    deadline = time.monotonic() + 10
    while True:
        time.sleep(0.2)
        picture = read_xwd(w.session.framebuffer).crop(x, y, *CLIENT)
        if picture.rgb == previous or time.monotonic() > deadline:
            return picture
        previous = picture.rgb


def screenshot(session, xid, path):
    info = session.run(["xwininfo", "-id", xid])
    x, y, width, height = (int(re.search(f"{k}:\\s+(-?\\d+)", info).group(1)) for k in (
        "Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))
    previous = None
    deadline = time.monotonic() + 10
    while True:
        time.sleep(0.3)
        picture = read_xwd(session.framebuffer).crop(x, y, width, height)
        if picture.rgb == previous or time.monotonic() > deadline:
            break
        previous = picture.rgb
    picture.save_png(path)
    print(f"screenshot: {path}")


def calculator(w, shots):
    result = lambda: w.text("Edit1")
    entry = lambda: w.text("Edit2")
    unit = lambda: w.text("Edit3")
    operator = lambda: w.text("Label2")

    w.expect("result at start", result, ZERO)
    w.expect("entry at start", entry, ZERO)
    w.expect("unit at start", unit, "15")
    w.expect("marks at start", lambda: [w.text(f"Label{i}") for i in (1, 2, 3)], ["", "", ""])
    w.expect("rounding at start", lambda: [w.controls()[f"RadioGroup1.item{i}"]["checked"]
                                          for i in range(3)], [True, False, False])
    w.expect("focus at start", w.focused, ["RadioGroup1"])

    # 2 h 37 min rounded down, then 5 h 10 min rounded up: one day.
    w.click("btn2", "btnh", "btn3", "btn7", "btnm")
    w.expect("entry", entry, "   0日   2時  37分")
    w.type("+")
    w.expect("result after typed +", result, "   0日   2時  30分  ")
    w.expect("operator mark", operator, "+")
    w.expect("rounding moved to round up", lambda: w.controls()["RadioGroup1.item1"]["checked"],
             True)
    w.expect("the tab stop moved with it", lambda: [
        name for name, c in w.controls().items()
        if c["style"] & WS_TABSTOP and name.startswith("RadioGroup1.item")], ["RadioGroup1.item1"])
    w.click("btn5", "btnh", "btn1", "btn0")
    w.expect("entry while typing", entry, "   0日   5時   0分    10")
    if shots:
        screenshot(w.session, w.xid, os.path.join(shots, "windows.png"))
    w.click("btnm")
    w.type("=")
    w.expect("result after =", result, "   1日   0時   0分  ")

    # Enter right after a mouse click on "+" applies "+" once more; after a
    # typed character it is equals.
    w.click("btn1", "btnd", "btnplus")
    w.expect("a clicked button takes the focus", w.focused, ["btnplus"])
    w.key("Return")
    w.expect("Enter after clicking +", operator, "+")
    w.expect("result", result, "   2日   0時   0分  ")
    w.type("3.")
    w.expect("a typed character moves the focus to the rounding group", w.focused,
             ["RadioGroup1"])
    w.key("Return")
    w.expect("Enter after typing", operator, "")
    w.expect("result", result, "   5日   0時   0分  ")

    # The arrow keys walk the tab order, wrapping round.
    w.key("Left")
    w.expect("Left from the rounding group", w.focused, ["btnd"])
    w.key("Right", "Right")
    w.expect("Right twice", w.focused, ["Edit3"])
    w.type("A")
    w.expect("a capital A in the unit field is refused", unit, "15")
    w.click("btn7")
    w.type("A")
    w.expect("a capital A moves the focus", w.focused, ["RadioGroup1"])
    w.expect("and clears nothing", entry, "   0日   0時   0分    7")
    w.key("BackSpace")
    typing_nothing = "   0日   0時   0分    "
    w.expect("Backspace", entry, typing_nothing)

    # The unit field takes typed digits only; the next operator rounds by it.
    w.click("Edit3")
    w.key("End", "BackSpace", "BackSpace")
    w.type("3x+0")
    w.key("alt+a", "alt+shift+b", "alt+Return")
    w.expect("unit field", unit, "30")
    w.expect("entry untouched", entry, typing_nothing)
    w.click("btn4", "btn5", "btnm", "btnplus")  # round up is selected now
    w.expect("result rounded to 30", result, "   5日   1時   0分  ")

    # An empty unit: the error box, the window disabled behind it and usable
    # again afterwards.
    w.click("Edit3")
    w.key("End", "BackSpace", "BackSpace")
    w.expect("unit field", unit, "")
    w.click("btnplus")
    box = wait_for("the error box", w.box)
    check(box["title"] == "Movrelta", f"box caption {box['title']!r}")
    check(box["text"] == "'' は整数ではありません.", f"box text {box['text']!r}")
    check(box["icon"] == "error" and box["buttons"] == ["OK"], f"box {box}")
    check(not w.state()["enabled"], "the window is enabled behind the box")
    ok(f"error box: 'Movrelta', {box['text']!r}, error icon, OK; the window disabled")
    w.click("btn7")
    w.close_box()
    w.expect("the click on 7 while the box was up did nothing", entry, ZERO)
    w.expect("result unchanged", result, "   5日   1時   0分  ")
    check(w.state()["enabled"], "the window stays disabled")
    w.click("Edit3")
    w.type("15")
    w.click("btnac")
    w.expect("all clear", result, ZERO)

    # The arrow keys walk the whole order, wrapping round.
    for start, key, wanted in (("btn0", "Left", "Edit1"), ("btn9", "Right", "Button3"),
                               ("btnent", "Down", "btnc"), ("btnm", "Up", "Button1")):
        w.click(start)
        w.key(key)
        w.expect(f"{key} from {start}", w.focused, [wanted])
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
    w.key("alt+Return", "alt+BackSpace", "alt+space", "Escape", "space")
    w.click("btnh")
    w.expect("entry after Alt+Enter, Alt+Backspace, Space", entry, "   0日   5時   0分")
    w.expect("result", result, ZERO)

    # Ctrl+Backspace is Backspace; F10 or Alt alone arms no menu: the
    # next key still types.
    w.click("btnac")
    w.type("9")
    w.key("ctrl+BackSpace", "F10")
    w.type("5")
    w.key("alt")
    w.type("2")
    w.click("btnh")
    w.expect("entry after Ctrl+Backspace, F10 and Alt alone", entry, "   0日  52時   0分")

    # Pasted text reaches the unit field unchanged, and the error box shows
    # it as it is.
    markup = "<b>9</b>&amp;"
    w.inspector.ask("clip-set", markup)
    w.click("Edit3")
    w.key("ctrl+a", "ctrl+v")
    w.expect("pasted unit", unit, markup)
    w.click("btnplus")
    box = wait_for("the error box", w.box)
    check(box["text"] == f"'{markup}' は整数ではありません.", f"box text {box['text']!r}")
    ok(f"error box: {box['text']!r}")
    w.close_box()
    w.expect("unit kept", unit, markup)
    w.click("Edit3")
    w.key("ctrl+a")
    w.type("15")
    w.click("btnac")
    check(w.proc.poll() is None, "the program ended")


def rpn(wine, inspector, exe):
    # The switch in any letter case, among other arguments.
    w = Window(wine, inspector, exe, ["extra", "-RpN"])
    w.expect("mode mark", lambda: w.text("Label3"), "RPN MODE")
    width = w.controls()["Label3"]["rect"][2]
    check(width > 31, f"the mode mark kept its designed width: {width}")
    # 1 day loaded by Enter stays in the entry, so 1d - 1d2h is -2h.
    w.type("1.")
    w.key("Return")
    w.click("btn2", "btnh", "btnminus")
    w.expect("RPN result", lambda: w.text("Edit1"), "   0日   2時   0分 -")
    w.close()
    w = Window(wine, inspector, exe, ["--rpn", "rpn"])
    w.expect("no RPN for other spellings", lambda: w.text("Label3"), "")
    w.close()


def show_states(wine, inspector, exe):
    """Started minimised or maximised (as a shortcut may ask), it opens so."""
    for flag, field in (("/min", "iconic"), ("/max", "zoomed")):
        starter = wine.spawn(["start", "/wait", flag, "/unix", exe])
        state = wait_for(f"the window started {flag}", lambda: (
            lambda s: s if s.get("found") else None)(inspector.ask("dump", "Movrelta - ")))
        check(state[field], f"started {flag}, the window is not {field}: {state}")
        inspector.ask("close", state["hwnd"])
        starter.wait(15)
    ok("started minimised or maximised, it opens so")


def speech(wine, inspector, exe, shots):
    """With the system's screen-reader flag set (as a reader sets it), each
    step's sentence goes to the focused control as the MSAA description
    change that readers following the focus listen to. Wine's oleacc keeps
    no annotation, so the description read back is checked only where the
    system returns one (a real Windows)."""
    check(inspector.ask("screen-reader", "1")["ok"], "the screen-reader flag was set")
    try:
        w = Window(wine, inspector, exe)
        check(inspector.ask("watch-events", w.hwnd)["ok"], "the event hook was set")
        inspector.ask("events")
        names = {c["id"]: c["name"] for c in w.state()["controls"]}
        annotated = []

        def said(what, sentence, control):
            def probe():
                found = inspector.ask("events")
                annotated.extend(found)
                return [e for e in annotated if names.get(e["id"]) == control]
            events = wait_for(f"the description change on {control} after {what}", probe,
                              timeout=10)
            description = events[-1]["description"]
            check(description in (None, "", sentence),
                  f"after {what}, {control} describes itself as {description!r}, "
                  f"not {sentence!r}")
            annotated.clear()
            ok(f"after {what}: the event on {control}"
               + (f", read back {description!r}" if description else ""))

        # Typed keys: the focus moves to the rounding group's selected item
        # before the key (切り捨て here, also for the + that selects 切り上げ).
        w.type("2.")
        said("2 and a separator", "入力 2日", "RadioGroup1.item0")
        w.type("3.+")
        said("+", "結果 2日 3時間 0分。切り上げに変わりました", "RadioGroup1.item0")
        # A click leaves the focus on the button clicked.
        w.click("btn5", "btnd")
        said("a click on 日", "入力 5日", "btnd")
        w.click("btnent")
        said("a click on =", "結果 7日 3時間 0分", "btnent")
        w.type("r")
        said("R", "入力 0時間 0分", "RadioGroup1.item1")
        # Digits and BS say nothing.
        # An event is raised while the key is handled: once the entry shows
        # the keys handled, any event of theirs is on its way.
        w.type("12")
        w.key("BackSpace")
        w.expect("the entry after 12 and BS", lambda: w.text("Edit2")[-4:], "   1")
        check(inspector.ask("events") == [], "digits and BS raised no event")
        ok("digits and BS: no event")

        # 結果を読み上げる switched off in the settings dialog (Alt+R, then
        # Enter for OK): no more events, and the setting is kept.
        w.key("ctrl+comma")
        wait_for("the settings dialog", lambda: [
            found for found in w.own_windows("#32770") if found["title"] == "設定"])
        dialog = wait_for("its X window", lambda: w.x_window("^設定$"))
        if shots:
            screenshot(w.session, dialog, os.path.join(shots, "windows-settings.png"))
        w.session.xdotool("windowfocus", "--sync", dialog)
        w.key("alt+r")
        w.key("Return")
        wait_for("the settings dialog to close", lambda: not w.own_windows("#32770"))
        w.session.xdotool("windowfocus", "--sync", w.xid)
        ini = wine.user_folder("AppData", "Roaming", "Movrelta", "movrelta.ini")
        wait_for("the setting to be kept", lambda: "speakResults=false" in
                 open(ini, encoding="utf-8", errors="replace").read())
        inspector.ask("events")
        w.type("1.2.+")
        w.expect("the operator mark after +", lambda: w.text("Label2"), "+")
        check(inspector.ask("events") == [], "with 結果を読み上げる off an event was raised")
        ok("結果を読み上げる off: no event after a separator and +")
        w.close()
    finally:
        inspector.ask("screen-reader", "0")


def high_dpi(wine, inspector, exe):
    """At 144 DPI every rectangle and font is scaled by 1.5."""
    def mul_div(value):  # as MulDiv(value, 144, 96) rounds
        return (value * 144 + 48) // 96

    set_dpi = wine.set_dpi
    set_dpi(144)
    try:
        # A Wine process takes the DPI once, when it starts.
        inspector = Inspector(wine, inspector.exe)
        w = Window(wine, inspector, exe)
        state = w.state()
        check(state["dpi"] == 144, f"the prefix is at {state['dpi']} DPI")
        wanted = (mul_div(CLIENT[0]), mul_div(CLIENT[1]))
        check(tuple(state["client"]) == wanted, f"client {state['client']} at 144 DPI")
        controls = w.controls()
        for name in ("Edit1", "Edit2", "btnent", "btn0", "btnd", "RadioGroup1", "Edit3"):
            got = controls[name]["rect"]
            scaled = [mul_div(v) for v in LAYOUT[name]]
            check(all(abs(a - b) <= 1 for a, b in zip(got, scaled)),
                  f"{name} at {got} at 144 DPI, wanted {scaled}")
        for name, face, height, text in (("Edit1", "ＭＳ ゴシック", -mul_div(19), "0日"),
                                         ("Edit3", "ＭＳ ゴシック", -mul_div(13), "15"),
                                         ("btnd", "Tahoma", -mul_div(11), "日")):
            found = inspector.ask("seen", w.hwnd, controls[name]["id"], face, height, text)
            check(found["seen"], f"{name} does not show {text!r} in {face} {-height} px")
        ok(f"at 144 DPI: client {wanted[0]}x{wanted[1]}, rectangles and fonts scaled by 1.5")

        # The tape opens on the screen and clear of the calculator, shrunk
        # where its first size would not fit beside it: here only under the
        # calculator, and only at less than its first height.
        centred = w.state()["frame"]
        check(inspector.ask("move", w.hwnd, "0", "100")["ok"], "the calculator was not moved")
        wait_for("the calculator moved to the left edge",
                 lambda: w.state()["frame"][:2] != centred[:2] and w.state()["frame"][0] == 0)
        w.key("ctrl+t")
        tape = wait_for("the tape window", lambda: [
            found for found in w.own_windows("MovreltaTape") if found["title"] == "テープ"])
        tx, ty, tw, th = tape[0]["frame"]
        mx, my, mw, mh = w.state()["frame"]
        check(not (tx < mx + mw and mx < tx + tw and ty < my + mh and my < ty + th),
              f"at 144 DPI the tape {tape[0]['frame']} covers the calculator {w.state()['frame']}")
        check(tx >= 0 and ty >= 0 and tx + tw <= SCREEN[0] and ty + th <= SCREEN[1],
              f"at 144 DPI the tape {tape[0]['frame']} is off the {SCREEN} screen")
        check(tw >= mul_div(200) and th >= mul_div(120),
              f"at 144 DPI the tape {tape[0]['frame']} is smaller than its smallest size")
        ok(f"at 144 DPI the tape opens at {tape[0]['frame']}, clear of the calculator")
        w.close()
    finally:
        set_dpi(96)


def menu(w):
    """The context menu by the three ways in, the key list and the version box."""
    # Out of the unit field, whose own menu Shift+F10 would open: Tab leads
    # to the selected rounding item, the only tab stop.
    w.key("Tab")
    w.expect("Tab", w.focused, ["RadioGroup1"])
    for how in ("right-click", "shift+F10", "Menu"):
        w.open_menu(how)
        w.close_menu()
    ok("context menu: right click, Shift+F10 and the Menu key open it; Escape closes it")
    # バージョン情報, the last item: Up from the top wraps round to it.
    w.open_menu("shift+F10")
    w.key("Up", "Return")
    about = wait_for("the version box", lambda: [
        found for found in w.own_windows("#32770") if found["title"] == "バージョン情報"])
    check(not w.state()["enabled"], "the window is enabled behind the version box")
    w.session.xdotool("windowfocus", "--sync",
                      wait_for("its X window", lambda: w.x_window("^バージョン情報$")))
    w.key("Return")
    wait_for("the version box to close", lambda: not w.own_windows("#32770"))
    w.session.xdotool("windowfocus", "--sync", w.xid)
    ok(f"バージョン情報: a box owned by the window ({about[0]['class']})")
    # F1: the key list, a window of its own that Escape closes.
    w.key("F1")
    keys = wait_for("the key list", lambda: w.own_windows("MovreltaKeyList"))
    check(keys[0]["title"] == "キー操作一覧", f"key list caption {keys[0]['title']!r}")
    w.session.xdotool("windowfocus", "--sync",
                      wait_for("its X window", lambda: w.x_window("^キー操作一覧$")))
    w.key("Escape")
    wait_for("the key list to close", lambda: not w.own_windows("MovreltaKeyList"))
    w.session.xdotool("windowfocus", "--sync", w.xid)
    ok("F1: キー操作一覧, closed by Escape")
    # 常に手前に表示, the seventh item.
    w.open_menu("shift+F10")
    w.key("Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return")
    w.expect("always on top", lambda: bool(w.state()["exstyle"] & WS_EX_TOPMOST), True)


def clipboard(w):
    result = lambda: w.text("Edit1")
    entry = lambda: w.text("Edit2")
    unit = lambda: w.text("Edit3")
    clip = lambda: w.inspector.ask("clip-get")["text"]

    # 7 h 45 min is one working day.
    w.click("btn7", "btnh", "btn4", "btn5", "btnm")
    w.type("=")
    w.expect("result", result, "   1日   0時   0分  ")
    # Ctrl+C copies the result as the display shows it.
    w.click("btn3")
    w.key("ctrl+c")
    w.expect("Ctrl+C", clip, "   1日   0時   0分  ")
    w.expect("entry keeps the typed digit", entry, "   0日   0時   0分    3")
    # Ctrl+V reads another program's text into the entry, as R would.
    w.inspector.ask("clip-set", "2時30分")
    w.key("ctrl+v")
    w.expect("entry after Ctrl+V", entry, "   0日   2時  30分  ")
    w.type("+")
    w.expect("pasted amount added", result, "   1日   2時  30分  ")

    # The context menu from the keyboard: 形式を指定してコピー, then the
    # second form (compact).
    w.open_menu("shift+F10")
    w.key("Down", "Down", "Right", "Down", "Return")
    w.expect("copied in the compact form", clip, "1日2時30分")

    # Text that is not an amount: the usual error box, and nothing changes.
    w.type("a")
    w.inspector.ask("clip-set", "abc")
    w.key("ctrl+v")
    box = wait_for("the error box", w.box)
    check(box["text"] == "'abc' は時間として読めません.", f"box text {box['text']!r}")
    ok(f"error box: {box['text']!r}")
    w.close_box()
    w.expect("entry unchanged", entry, ZERO)
    # An empty clipboard says so, as on Linux.
    w.inspector.ask("clip-clear")
    w.key("ctrl+v")
    box = wait_for("the error box", w.box)
    check(box["text"] == "クリップボードに文字列がありません.", f"box text {box['text']!r}")
    ok(f"empty clipboard: {box['text']!r}")
    w.close_box()
    w.expect("entry unchanged", entry, ZERO)

    # In the unit field Ctrl+C and Ctrl+V copy and paste its text.
    w.click("Edit3")
    w.key("ctrl+a", "ctrl+c")
    w.expect("Ctrl+C in the unit field", clip, "15")
    w.inspector.ask("clip-set", "30")
    w.click("Edit3")
    w.key("ctrl+a", "ctrl+v")
    w.expect("unit field after Ctrl+V", unit, "30")
    w.expect("entry untouched", entry, ZERO)


def settings(wine, inspector, exe, w):
    """常に手前に表示, set by the menu part, is kept in the settings file and
    applies again at the next start."""
    ini = wine.user_folder("AppData", "Roaming", "Movrelta", "movrelta.ini")
    wait_for("the setting to be kept", lambda: os.path.exists(ini) and
             "alwaysOnTop=true" in open(ini, encoding="utf-8", errors="replace").read())
    ok(f"settings file: alwaysOnTop=true in {os.path.relpath(ini, wine.prefix)}")
    w.close()
    again = Window(wine, inspector, exe)
    again.expect("always on top after a restart",
                 lambda: bool(again.state()["exstyle"] & WS_EX_TOPMOST), True)
    # Ctrl+, opens the settings dialog; Escape closes it and changes nothing.
    again.key("ctrl+comma")
    wait_for("the settings dialog", lambda: [
        found for found in again.own_windows("#32770") if found["title"] == "設定"])
    check(not again.state()["enabled"], "the window is enabled behind the settings dialog")
    dialog = wait_for("its X window", lambda: again.x_window("^設定$"))
    check(again.same_icon(dialog), "設定 shows another icon than the window's")
    again.session.xdotool("windowfocus", "--sync", dialog)
    again.key("Escape")
    wait_for("the settings dialog to close", lambda: not again.own_windows("#32770"))
    again.session.xdotool("windowfocus", "--sync", again.xid)
    ok("Ctrl+, opens 設定, Escape closes it")
    return again


TAPE_PLUS = ["+", "2時37分 → 2時30分", "= 2時30分", "2.50時間"]
TAPE_EQUALS = ["=", "5時10分 → 5時15分", "= 1日0時0分", "7.75時間"]
TAPE_MINUS = ["-", "1日0時0分", "= 1日0時0分", "7.75時間"]
TAPE_EQUALS2 = ["=", "2日0時0分", "= -1日0時0分", "-7.75時間"]
TAPE_DIVIDER = ["", "", "", ""]
TAPE_COLUMNS = ["time", "key", "entry", "entry_minutes", "rounded", "rounded_minutes", "unit",
                "mode", "result", "result_minutes", "result_hours"]
# The records without their first column, the time each was made (the
# clock's, so compared apart).
TAPE_RECORDS = [
    "plus,0日2時37分,157,0日2時30分,150,15,down,0日2時30分,150,2.50",
    "equals,0日5時10分,310,0日5時15分,315,15,up,1日0時0分,465,7.75",
    "minus,1日0時0分,465,1日0時0分,465,15,down,1日0時0分,465,7.75",
    "equals,2日0時0分,930,2日0時0分,930,15,up,\u22121日0時0分,-465,-7.75",
]
# The time column of the tape window: the date where it changes, then the time.
LIST_TIME = re.compile(r"^(\d{4}/\d\d/\d\d )?\d\d:\d\d$")
ISO_TIME = re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d(?=[,\t])")


def without_times(text, line_end):
    """TEXT with the time taken off every record (each must have one)."""
    lines = text.split(line_end)
    check(all(ISO_TIME.match(line) for line in lines[1:-1]), f"a record without its time: {text!r}")
    return line_end.join(lines[:1] + [ISO_TIME.sub("", line)[1:] if line else line
                                      for line in lines[1:]])


def tape(wine, inspector, exe, shots):
    """The tape window: its rows and divider, すべてコピー, CSV に書き出す…
    through the common Save dialog, and the tape kept across a restart."""
    shutil.rmtree(wine.user_folder("AppData", "Local", "Movrelta"))  # earlier parts' rows
    w = Window(wine, inspector, exe)
    w.click("btn2", "btnh", "btn3", "btn7", "btnm")
    w.type("+")
    w.click("btn5", "btnh", "btn1", "btn0", "btnm", "btnent")
    w.expect("result", lambda: w.text("Edit1"), "   1日   0時   0分  ")
    w.key("ctrl+t")

    def tape_window(app):
        found = app.own_windows("MovreltaTape")
        return found[0] if found and found[0]["title"] == "テープ" else None

    def controls(app):
        return inspector.ask("dump-hwnd", tape_window(app)["hwnd"])

    def rows(app):
        """The rows without their first column, the time (the clock's)."""
        lists = [c for c in controls(app)["controls"] if c["class"] == "SysListView32"]
        shown = inspector.ask("list", lists[0]["hwnd"])["rows"]
        for row in shown:
            check(row[0] == "" if not any(row[1:]) else LIST_TIME.match(row[0]),
                  f"tape row without its time: {row}")
        return [row[1:] for row in shown]

    def click_button(app, text):
        state = controls(app)
        button = [c for c in state["controls"] if c["text"] == text]
        check(button, f"no button {text}")
        x, y, width, height = button[0]["rect"]
        ox, oy = state["origin"]
        app.session.xdotool("mousemove", str(ox + x + width // 2), str(oy + y + height // 2),
                            "click", "1")

    wait_for("the tape window", lambda: tape_window(w))
    w.expect("tape rows", lambda: rows(w), [TAPE_PLUS, TAPE_EQUALS])
    # Beside the calculator, which keeps its size and the keyboard.
    tx, ty, tw, th = tape_window(w)["frame"]
    mx, my, mw, mh = w.state()["frame"]
    check(not (tx < mx + mw and mx < tx + tw and ty < my + mh and my < ty + th),
          f"the tape {tape_window(w)['frame']} covers the calculator {w.state()['frame']}")
    check(tuple(w.state()["client"]) == CLIENT, "the calculator changed its size")
    w.type("a1.-2.=")
    w.expect("typed keys still reach the calculator", lambda: w.text("Edit1"),
             "   1日   0時   0分 -")
    w.expect("divider and the new rows", lambda: rows(w),
             [TAPE_PLUS, TAPE_EQUALS, TAPE_DIVIDER, TAPE_MINUS, TAPE_EQUALS2])
    w.expect("row count", lambda: [c["text"] for c in controls(w)["controls"]
                                   if c["class"].lower() == "static"], ["4 行"])
    if shots:
        tape_x = wait_for("the tape's X window", lambda: w.x_window("^テープ$"))
        screenshot(w.session, tape_x, os.path.join(shots, "windows-tape.png"))

    # すべてコピー: the rows as tab-separated text, as on Linux.
    click_button(w, "すべてコピー")
    w.expect("すべてコピー on the clipboard",
             lambda: without_times(inspector.ask("clip-get")["text"] or "", "\n"),
             "".join("\t".join(line) + "\n" for line in
                     [TAPE_COLUMNS] + [r.split(",") for r in TAPE_RECORDS]))

    # CSV に書き出す… through the common Save dialog: the same bytes as on Linux.
    click_button(w, "CSV に書き出す…")
    csv = os.path.join(w.session.workdir, "tape.csv")
    dialog = wait_for("the Save dialog", lambda: w.own_windows("#32770"))
    check(dialog[0]["title"] == "CSV に書き出す", f"Save dialog {dialog[0]['title']!r}")
    w.session.xdotool("windowfocus", "--sync", wait_for("its X window", lambda: w.x_window(
        "^" + re.escape(dialog[0]["title"]) + "$")))
    # The file name as the user types it, once the dialog takes the keys (it
    # may still be filling its list when it shows).
    typed = "Z:" + csv.replace("/", "\\")

    def file_name():
        fields = [c for c in inspector.ask("dump-hwnd", dialog[0]["hwnd"])["controls"]
                  if c["id"] == 0x47C]  # the file name box of the common dialog
        return fields[0]["text"] if fields else None

    wait_for("the file name box with the keyboard", lambda: [
        c for c in inspector.ask("dump-hwnd", dialog[0]["hwnd"])["controls"]
        if c["id"] == 0x47C and c["focused"]])
    for attempt in range(3):
        w.key("ctrl+a")
        w.type(typed)
        try:
            wait_for("the file name", lambda: file_name() == typed, timeout=3)
            break
        except AssertionError:
            if attempt == 2:
                raise Failure(f"the Save dialog's file name reads {file_name()!r}")
    w.key("Return")
    wait_for("the CSV file", lambda: not w.own_windows("#32770") and os.path.exists(csv))
    with open(csv, "rb") as f:
        got = f.read()
    check(got.startswith(b"\xef\xbb\xbf"), f"CSV without its byte-order mark: {got!r}")
    wanted = ",".join(TAPE_COLUMNS) + "\r\n" + "".join(r + "\r\n" for r in TAPE_RECORDS)
    check(without_times(got[3:].decode("utf-8"), "\r\n") == wanted, f"CSV bytes {got!r}")
    ok("CSV に書き出す…: BOM, header and the four rows with CRLF, byte for byte but the times")
    w.close()

    again = Window(wine, inspector, exe)
    again.key("ctrl+t")
    wait_for("the tape window after a restart", lambda: tape_window(again))
    again.expect("tape after a restart", lambda: rows(again),
                 [TAPE_PLUS, TAPE_EQUALS, TAPE_DIVIDER, TAPE_MINUS, TAPE_EQUALS2])
    again.close()


def tape_corrections(wine, inspector, exe, shots):
    """The tape's rows corrected by the keyboard: F2 edits a row's entry in
    place and the calculation's later rows and the result display follow;
    an unreadable entry gives the error box and changes nothing; Delete,
    Ctrl+Z, Enter into the calculator's entry, Ctrl+C, the row menu by
    Shift+F10 and the tooltip of a corrected row."""
    shutil.rmtree(wine.user_folder("AppData", "Local", "Movrelta"), ignore_errors=True)
    w = Window(wine, inspector, exe)
    result = lambda: w.text("Edit1")
    # 2 h + 3 h + 1 h =, the calculation still running.
    w.click("btn2", "btnh")
    w.type("+")
    w.click("btn3", "btnh")
    w.type("+")
    w.click("btn1", "btnh")
    w.type("=")
    w.expect("result", result, "   0日   6時   0分  ")
    w.key("ctrl+t")
    tape_hwnd = wait_for("the tape window", lambda: next(
        (found["hwnd"] for found in w.own_windows("MovreltaTape")), None))
    tape_x = wait_for("the tape's X window", lambda: w.x_window("^テープ$"))

    def state():
        return inspector.ask("dump-hwnd", tape_hwnd)

    def control(cls=None, ident=None):
        found = [c for c in state()["controls"]
                 if (cls is None or c["class"] == cls) and (ident is None or c["id"] == ident)]
        return found[0] if found else None

    list_view = control("SysListView32")

    def rows():
        return [row[1:] for row in inspector.ask("list", list_view["hwnd"])["rows"]]

    w.expect("the calculation on the tape", rows, [
        ["+", "2時0分", "= 2時0分", "2.00時間"],
        ["+", "3時0分", "= 5時0分", "5.00時間"],
        ["=", "1時0分", "= 6時0分", "6.00時間"]])
    # The second row, by the mouse on the first and the Down key.
    w.session.xdotool("windowfocus", "--sync", tape_x)
    ox, oy = state()["origin"]
    lx, ly, _, _ = list_view["rect"]
    w.session.xdotool("mousemove", str(ox + lx + 60), str(oy + ly + 8), "click", "1")
    w.key("Down")

    def correct(text):
        w.key("F2")
        # Found as soon as it is made, which may be a moment before it has
        # the keyboard.
        try:
            wait_for("the correction field with the keyboard",
                     lambda: (control(ident=506) or {}).get("focused"))
        except AssertionError:
            raise Failure(f"the correction field has no focus: {control(ident=506)}")
        w.key("ctrl+a")
        w.type(text)
        w.key("Return")
        wait_for("the correction field to close", lambda: control(ident=506) is None)

    w.key("F2")
    w.expect("F2 opens the field on the entry", lambda: (control(ident=506) or {}).get("text"),
             "3時0分")
    if shots:
        screenshot(w.session, tape_x, os.path.join(shots, "windows-tape-editing.png"))
    w.key("Escape")
    wait_for("Escape to close the field", lambda: control(ident=506) is None)
    check(w.own_windows("MovreltaTape"), "Escape in the field closed the tape window")
    correct("4:30")
    corrected = [
        ["+", "2時0分", "= 2時0分", "2.00時間"],
        ["+", "※4時30分", "= 6時30分", "6.50時間"],
        ["=", "1時0分", "= 7時30分", "7.50時間"]]
    w.expect("the row corrected and the later rows worked out again", rows, corrected)
    w.expect("the running calculation's result", result, "   0日   7時  30分  ")

    # The tooltip of the corrected row (the original entry): the mouse goes
    # down the rows until a tip shows.
    def tip():
        return [found for found in w.own_windows("tooltips_class32")]

    for y in range(ly + 4, ly + 64, 4):
        w.session.xdotool("mousemove", str(ox + lx + 200), str(oy + y))
        try:
            wait_for("a tooltip", tip, timeout=1)
            break
        except AssertionError:
            pass
    check(tip(), "no tooltip over the corrected row")
    ok("a tooltip over the corrected row")
    if shots:
        screenshot(w.session, tape_x, os.path.join(shots, "windows-tape-corrected.png"))
    w.session.xdotool("mousemove", "0", "0")

    correct("4時半x")
    box = wait_for("the error box", lambda: state()["box"])
    check(box["title"] == "Movrelta" and box["text"] and box["buttons"] == ["OK"],
          f"error box {box}")
    ok(f"an unreadable correction: the error box {box['text']!r}")
    w.session.xdotool("windowfocus", "--sync",
                      wait_for("its X window", lambda: w.x_window("^Movrelta$")))
    w.key("Return")
    wait_for("the error box to close", lambda: state()["box"] is None)
    w.expect("an unreadable correction changes nothing", rows, corrected)

    w.session.xdotool("windowfocus", "--sync", tape_x)
    w.key("Up", "Delete")
    w.expect("Delete takes the first row out", rows, [
        ["+", "※4時30分", "= 4時30分", "4.50時間"],
        ["=", "1時0分", "= 5時30分", "5.50時間"]])
    w.expect("the result follows", result, "   0日   5時  30分  ")
    w.key("ctrl+z")
    w.expect("Ctrl+Z puts it back", rows, corrected)
    w.expect("and the result", result, "   0日   7時  30分  ")
    # Ctrl+Z with the keyboard on a button of the window.
    w.key("Delete")
    w.expect("Delete again", lambda: len(rows()), 2)
    w.key("Tab")
    wait_for("Tab to a button", lambda: [c["class"] for c in state()["controls"]
                                         if c["focused"]] == ["Button"])
    w.key("ctrl+z")
    w.expect("Ctrl+Z on a button puts it back", rows, corrected)
    w.key("shift+Tab")

    w.key("Down", "Down", "Return")
    w.expect("Enter puts the row's result into the entry", lambda: w.text("Edit2"),
             "   0日   7時  30分  ")
    w.session.xdotool("mousemove", str(ox + lx + 60), str(oy + ly + 8), "click", "--repeat", "2",
                      "1")
    w.expect("so does a double click", lambda: w.text("Edit2"), "   0日   2時   0分  ")
    w.key("ctrl+c")
    w.expect("Ctrl+C copies the row", lambda: without_times(
        inspector.ask("clip-get")["text"] or "", "\n").splitlines()[1:],
        ["plus\t0日2時0分\t120\t0日2時0分\t120\t15\tdown\t0日2時0分\t120\t2.00"])
    w.key("shift+F10")
    wait_for("the row menu by Shift+F10", lambda: w.own_windows("#32768"))
    w.wait_menu_loop("the row menu by Shift+F10")
    w.key("Escape")
    wait_for("the row menu to close", lambda: not w.own_windows("#32768"))
    ok("the row menu by Shift+F10")
    # A right click on the first row, the current one being the last: 訂正…
    # in its menu edits the row clicked.
    w.key("Down", "Down")
    w.session.xdotool("mousemove", str(ox + lx + 60), str(oy + ly + 8), "click", "3")
    wait_for("the row menu by a right click", lambda: w.own_windows("#32768"))
    w.wait_menu_loop("the row menu by a right click")
    check(len(w.own_windows("#32768")) == 1, "a right click opened two menus")
    w.key("Down", "Return")
    w.expect("訂正… on the row clicked", lambda: (control(ident=506) or {}).get("text"),
             "2時0分")
    w.key("Escape")
    wait_for("Escape to close the field", lambda: control(ident=506) is None)
    w.close()


def pasted_lists(wine, inspector, exe):
    """A column pasted with Ctrl+V after AC is summed, a block of start and
    end columns pasted after "-" is subtracted, each row a row of the tape,
    and one Ctrl+Z in the tape takes the block back."""
    shutil.rmtree(wine.user_folder("AppData", "Local", "Movrelta"), ignore_errors=True)
    w = Window(wine, inspector, exe)
    result = lambda: w.text("Edit1")
    entry = lambda: w.text("Edit2")
    w.inspector.ask("clip-set", "1:30\r\n3:25\r\n2:30\r\n")
    w.key("ctrl+v")
    w.expect("a pasted column summed", result, "   0日   7時  30分  ")
    w.expect("the entry after the column", entry, "   0日   0時   0分  ")
    w.expect("the operator pending", lambda: w.text("Label2"), "+")
    w.type("-")
    w.inspector.ask("clip-set", "開始\t終了\r\n18:00\t19:30\r\n22:00\t0:15\r\n")
    w.key("ctrl+v")
    w.expect("a pasted block subtracted", result, "   0日   3時  45分  ")
    w.key("ctrl+t")
    tape_hwnd = wait_for("the tape window", lambda: next(
        (found["hwnd"] for found in w.own_windows("MovreltaTape")), None))
    tape_x = wait_for("the tape's X window", lambda: w.x_window("^テープ$"))
    controls = inspector.ask("dump-hwnd", tape_hwnd)["controls"]
    list_view = next(c for c in controls if c["class"] == "SysListView32")

    def rows():
        return [row[1:] for row in inspector.ask("list", list_view["hwnd"])["rows"]]

    column = [
        ["+", "1時30分", "= 1時30分", "1.50時間"],
        ["+", "3時25分 → 3時30分", "= 5時0分", "5.00時間"],
        ["+", "2時30分", "= 7時30分", "7.50時間"],
        ["-", "0時0分", "= 7時30分", "7.50時間"]]
    block = [
        ["-", "1時30分", "= 6時0分", "6.00時間"],
        ["-", "2時15分", "= 3時45分", "3.75時間"]]
    w.expect("a row for each pasted row", rows, column + block)
    # Ctrl+Z on a row of the list, clicked with the mouse.
    w.session.xdotool("windowfocus", "--sync", tape_x)
    ox, oy = inspector.ask("dump-hwnd", tape_hwnd)["origin"]
    lx, ly, _, _ = list_view["rect"]
    w.session.xdotool("mousemove", str(ox + lx + 60), str(oy + ly + 8), "click", "1")
    w.key("ctrl+z")
    w.expect("the block taken back by one undo", rows, column)
    w.expect("the result before the block", result, "   0日   7時  30分  ")
    w.close()


def scale(wine, inspector, exe, shots):
    """結果の計算…: the dialog by Ctrl+K and by the context menu's item, its
    fields typed, its rounding chosen by the arrow keys and by a click, its
    live line, OK and Escape; the result display, the rounding kept in the
    settings file, the tape's rows of it and F2 on one, which the rows after
    it follow and which is marked ※ once corrected."""
    shutil.rmtree(wine.user_folder("AppData", "Local", "Movrelta"), ignore_errors=True)
    ini = wine.user_folder("AppData", "Roaming", "Movrelta", "movrelta.ini")
    w = Window(wine, inspector, exe)
    result = lambda: w.text("Edit1")
    w.type("0.40.=")
    w.expect("40 hours", result, "   5日   1時  15分  ")

    # The dialog's controls by their IDs (win32/scaledialog.cpp).
    times, divide, unit, down, half_up, up, live_line = range(501, 508)
    hwnd = None

    def dialog():
        found = [d for d in w.own_windows("#32770") if d["title"] == "結果の計算"]
        return found[0] if found else None

    def control(ident):
        found = [c for c in inspector.ask("dump-hwnd", hwnd)["controls"] if c["id"] == ident]
        check(found, f"no control {ident} in the dialog")
        return found[0]

    def line():
        return control(live_line)["text"]

    def rounding():
        return [control(ident)["checked"] for ident in (down, half_up, up)]

    def open_dialog(how):
        nonlocal hwnd
        if how == "Ctrl+K":
            w.key("ctrl+k")
        else:
            w.open_menu("shift+F10")
            w.key(*["Down"] * 10, "Return")
        hwnd = wait_for(f"the dialog by {how}", dialog)["hwnd"]
        check(w.same_icon(wait_for("its X window", lambda: w.x_window("^結果の計算$"))),
              "結果の計算 shows another icon than the window's")
        check(not w.state()["enabled"], "the window is enabled behind the dialog")
        w.session.xdotool("windowfocus", "--sync",
                          wait_for("its X window", lambda: w.x_window("^結果の計算$")))
        # Shown a moment before the 掛ける field has the keyboard.
        wait_for("the 掛ける field with the keyboard", lambda: control(times)["focused"])

    def close_dialog(key, what):
        w.key(key)
        wait_for(what, lambda: dialog() is None)
        check(w.state()["enabled"], "the window stays disabled")
        w.session.xdotool("windowfocus", "--sync", w.xid)

    # Ctrl+K: × 31 ÷ 7, rounded half up to the minute (the defaults).
    open_dialog("Ctrl+K")
    w.expect("the rounding at first", rounding, [False, True, False])
    w.type("31")
    w.key("Tab")
    w.type("7")
    w.expect("the live line", line, "177時間8分34.29秒 → 177時間9分（22日6時39分）")
    if shots:
        screenshot(w.session, w.x_window("^結果の計算$"), os.path.join(shots, "windows-scale.png"))
    close_dialog("Return", "OK to close the dialog")
    w.expect("× 31 ÷ 7 applied", result, "  22日   6時  39分  ")

    # The menu's item: the unit 60, and 切り上げ by Tab (to the rounding
    # selected) and Right.
    open_dialog("the menu")
    w.key("Tab", "Tab", "ctrl+a")
    w.type("60")
    w.expect("the live line to the hour", line, "177時間9分 → 177時間0分（22日6時30分）")
    w.key("Tab", "Right")
    w.expect("Right to 切り上げ", rounding, [False, False, True])
    w.expect("the live line rounded up", line, "177時間9分 → 178時間0分（22日7時30分）")
    close_dialog("Return", "OK to close the dialog")
    w.expect("rounded up to the hour", result, "  22日   7時  30分  ")
    kept = lambda: open(ini, encoding="utf-8").read() if os.path.exists(ini) else ""
    wait_for("the rounding kept", lambda: "scaleRounding=up" in kept() and
             "scaleUnit=60" in kept())
    ok("60分単位で切り上げ kept in the settings file")

    # Again with that rounding: ÷ 7, then a click on 切り捨て; Escape
    # changes nothing.
    open_dialog("Ctrl+K")
    w.expect("the rounding kept", rounding, [False, False, True])
    w.expect("the unit kept", lambda: control(unit)["text"], "60")
    w.key("Tab")
    w.type("7")
    w.expect("÷ 7 rounded up", line, "25時間25分42.86秒 → 26時間0分（3日2時45分）")
    x, y, width, height = control(down)["rect"]
    ox, oy = inspector.ask("dump-hwnd", hwnd)["origin"]
    w.session.xdotool("mousemove", str(ox + x + width // 2), str(oy + y + height // 2),
                      "click", "1")
    w.expect("a click on 切り捨て", line, "25時間25分42.86秒 → 25時間0分（3日1時45分）")
    close_dialog("Escape", "Escape to close the dialog")
    w.expect("Escape changed no result", result, "  22日   7時  30分  ")
    check("scaleRounding=up" in kept(), f"Escape changed the settings: {kept()!r}")

    # The tape: the scalings' factors and rounding in place of an entry.
    w.key("ctrl+t")
    tape_hwnd = wait_for("the tape window", lambda: next(
        (found["hwnd"] for found in w.own_windows("MovreltaTape")), None))
    tape_x = wait_for("the tape's X window", lambda: w.x_window("^テープ$"))
    tape = inspector.ask("dump-hwnd", tape_hwnd)
    list_view = [c for c in tape["controls"] if c["class"] == "SysListView32"][0]

    def rows():
        return [row[1:] for row in inspector.ask("list", list_view["hwnd"])["rows"]]

    def field():
        found = [c for c in inspector.ask("dump-hwnd", tape_hwnd)["controls"] if c["id"] == 506]
        return found[0] if found else None

    forty = ["=", "5日1時15分", "= 5日1時15分", "40.00時間"]
    w.expect("the tape's rows", rows, [
        forty,
        ["", "× 31 ÷ 7 四捨五入", "= 22日6時39分", "177.15時間"],
        ["", "× 1 60分単位で切り上げ", "= 22日7時30分", "178.00時間"]])

    # F2 on the first scaling: × 30 ÷ 7; the second works on its new result.
    w.session.xdotool("windowfocus", "--sync", tape_x)
    lx, ly, _, _ = list_view["rect"]
    w.session.xdotool("mousemove", str(tape["origin"][0] + lx + 60),
                      str(tape["origin"][1] + ly + 8), "click", "1")
    w.key("Down", "F2")
    wait_for("the correction field with the keyboard", lambda: (field() or {}).get("focused"))
    w.expect("F2 starts from the scaling", lambda: field()["text"], "× 31 ÷ 7 四捨五入")
    w.key("ctrl+a")
    w.type("*30/7")
    w.key("Return")
    wait_for("the correction field to close", lambda: field() is None)
    w.expect("the corrected row, marked, and the row after it", rows, [
        forty,
        ["", "※× 30 ÷ 7 四捨五入", "= 22日0時56分", "171.43時間"],
        ["", "× 1 60分単位で切り上げ", "= 22日1時30分", "172.00時間"]])
    w.expect("the result display follows", result, "  22日   1時  30分  ")
    if shots:
        screenshot(w.session, tape_x, os.path.join(shots, "windows-tape-scale.png"))

    # The dialog blocks the tape window too: a row deleted there would change
    # the result under the live line. OK gives what the line shows.
    def tape_enabled():
        return inspector.ask("dump-hwnd", tape_hwnd)["enabled"]

    kept_rows = rows()
    # A click on the calculator's free space gives it the keyboard back.
    w.click_at(60, 150)
    wait_for("the calculator with the keyboard", w.focused)
    w.session.xdotool("windowfocus", "--sync", w.xid)
    open_dialog("Ctrl+K")
    check(not tape_enabled(), "the tape window is enabled behind the dialog")
    w.type("2")
    w.expect("× 2", line, "344時間0分 → 344時間0分（44日3時0分）")
    w.session.xdotool("mousemove", str(tape["origin"][0] + lx + 60),
                      str(tape["origin"][1] + ly + 8), "click", "1")
    w.key("Delete")
    shown = line()
    # Back to the dialog by a click on its live line, then Enter for OK.
    x, y, width, height = control(live_line)["rect"]
    ox, oy = inspector.ask("dump-hwnd", hwnd)["origin"]
    w.session.xdotool("mousemove", str(ox + x + width // 2), str(oy + y + height // 2),
                      "click", "1")
    close_dialog("Return", "OK to close the dialog")
    check(tape_enabled(), "the tape window stays disabled")
    amount = re.search(r"（(\d+)日(\d+)時(\d+)分）$", shown)
    check(amount, f"no amount in the live line {shown!r}")
    w.expect("OK gives the live line's result", result,
             "".join(f"{int(n):>4}{unit}" for n, unit in zip(amount.groups(), "日時分")) + "  ")
    w.expect("the tape's rows kept", rows, kept_rows + [
        ["", "× 2 60分単位で切り上げ", "= 44日3時0分", "344.00時間"]])
    w.close()


def scale_not_kept(wine, inspector, exe):
    """結果の計算…'s OK where the settings cannot be kept (a file stands
    where their folder should be): the scaling is done and the dialog
    closed, then the error box says so, owned by the calculator window
    (not by the dialog that has gone), and the window goes on."""
    folder = wine.user_folder("AppData", "Roaming", "Movrelta")
    shutil.rmtree(folder, ignore_errors=True)
    with open(folder, "w", encoding="utf-8") as f:
        f.write("a file where the folder should be")
    try:
        w = Window(wine, inspector, exe)
        result = lambda: w.text("Edit1")
        w.type("0.40.=")
        w.expect("40 hours", result, "   5日   1時  15分  ")
        w.key("ctrl+k")
        dialog = lambda: [d for d in w.own_windows("#32770") if d["title"] == "結果の計算"]
        wait_for("the dialog by Ctrl+K", dialog)
        w.session.xdotool("windowfocus", "--sync",
                          wait_for("its X window", lambda: w.x_window("^結果の計算$")))
        w.type("2")
        w.key("Return")
        box = wait_for("the error box over the calculator window", w.box)
        check("設定を保存できません" in box["text"], f"box text {box['text']!r}")
        check(not dialog(), "the dialog is still up under the error box")
        w.expect("× 2 applied before the box", result, "  10日   2時  30分  ")
        w.close_box()
        w.click("btn1")
        w.expect("the window goes on", lambda: w.text("Edit2").endswith("1"), True)
        ok("a rounding not kept: the error box owned by the calculator window, the scaling done")
        w.close()
    finally:
        os.remove(folder)


def tape_lock(wine, inspector, exe):
    """Rows held back while another process holds the tape's lock: written
    by the window's own retry without another key once the lock is let
    go, and at close within the last second it gives them."""
    folder = wine.user_folder("AppData", "Local", "Movrelta")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    tape_file = os.path.join(folder, "tape")
    lock = "Z:" + os.path.join(folder, "tape.lock").replace("/", "\\")

    def kept_lines():
        if not os.path.exists(tape_file):
            return 0
        with open(tape_file, "rb") as f:
            return len([line for line in f.read().split(b"\n") if line.strip()])

    check(inspector.ask("lock", lock)["ok"], "the inspector could not take the tape's lock")
    w = Window(wine, inspector, exe)
    w.click("btn2", "btnh")
    w.type("+")
    w.click("btn3", "btnh")
    w.type("=")
    w.expect("result", lambda: w.text("Edit1"), "   0日   5時   0分  ")
    # The window tries again every quarter of a second while the lock is held.
    xsession.holds("no row written while another process holds the lock",
                   lambda: kept_lines() == 0, 1)
    check(inspector.ask("unlock")["ok"], "the inspector held no lock")
    w.expect("the held rows written by the retry, no key pressed", kept_lines, 2)

    check(inspector.ask("lock", lock)["ok"], "the inspector could not take the lock again")
    w.click("btn1", "btnh")
    w.type("=")
    w.expect("result", lambda: w.text("Edit1"), "   0日   1時   0分  ")
    xsession.holds("two rows kept while the lock is held", lambda: kept_lines() == 2, 1)
    held = kept_lines()
    inspector.ask("close", w.hwnd)
    # Hidden as it is destroyed, the window then gives the held rows their
    # last second: the lock is let go within it.
    wait_for("the window to go", lambda: all(
        found["hwnd"] != w.hwnd for found in inspector.ask("windows")))
    inspector.ask("unlock")
    w.proc.wait(15)
    check(kept_lines() > held, "the rows held back at close were lost")
    ok("rows held back at close written once the lock was let go within the last second")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--inspector", required=True)
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--screenshots")
    parser.add_argument("program")
    args = parser.parse_args()
    xsession.require(dbus=False, atspi=False)
    if not (shutil.which("wine64") or os.path.exists("/usr/lib/wine/wine64")):
        xsession.skip("Wine is not installed")
    exe = os.path.abspath(args.program)
    subprocess.run(["bash", os.path.join(HERE, "wine-prefix.sh"), args.prefix], check=True)
    shots = os.path.abspath(args.screenshots) if args.screenshots else None
    if shots:
        os.makedirs(shots, exist_ok=True)

    with XSession(screen=f"{SCREEN[0]}x{SCREEN[1]}x24", xvfb_args=("-dpi", "96", "-nocursor"),
                  dbus=False, atspi=False, framebuffer=True) as session:
        wine = Wine(session, args.prefix)
        try:
            # What earlier runs kept: settings and the tape.
            for kept in (wine.user_folder("AppData", "Roaming", "Movrelta"),
                         wine.user_folder("AppData", "Local", "Movrelta")):
                shutil.rmtree(kept, ignore_errors=True)
            wine.set_dpi(96)  # should an earlier run have ended at 144
            inspector = Inspector(wine, os.path.abspath(args.inspector))
            w = Window(wine, inspector, exe)
            check_layout(w)
            check_fonts(w)
            key_tips(w)
            calculator(w, shots)
            clipboard(w)
            menu(w)
            w = settings(wine, inspector, exe, w)
            w.close()
            rpn(wine, inspector, exe)
            speech(wine, inspector, exe, shots)
            show_states(wine, inspector, exe)
            high_dpi(wine, inspector, exe)
            tape(wine, inspector, exe, shots)
            tape_corrections(wine, inspector, exe, shots)
            pasted_lists(wine, inspector, exe)
            scale(wine, inspector, exe, shots)
            scale_not_kept(wine, inspector, exe)
            tape_lock(wine, inspector, exe)
        finally:
            wine.stop()
    print("Windows window end-to-end: all checks passed")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except AssertionError as failure:
        print(f"FAIL: {failure}")
        sys.exit(1)
