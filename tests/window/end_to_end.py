#!/usr/bin/env python3
"""Runs the real movrelta under Xvfb: clicks and types with X input events
(xdotool) at the window's layout coordinates, and reads what the window
shows through the accessibility bus (AT-SPI), as a screen reader would.

Usage: end_to_end.py PATH/TO/movrelta
Exits 77 (skipped) only when Xvfb, xdotool, D-Bus or AT-SPI are missing.
"""

import importlib.util
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
ZERO = "   0日   0時   0分  "

# Centres of the controls, from the window's layout (left, top, width, height).
LAYOUT = {
    "Button1": (120, 74, 33, 25), "Button2": (120, 105, 33, 25),
    "btn7": (176, 74, 33, 25), "btn8": (215, 74, 33, 25), "btn9": (254, 74, 33, 25),
    "Button3": (293, 74, 33, 25), "btnac": (332, 74, 29, 25), "btnd": (367, 74, 34, 25),
    "btn4": (176, 105, 33, 25), "btn5": (215, 105, 33, 25), "btn6": (254, 105, 33, 25),
    "btnc": (332, 105, 29, 25), "btnh": (367, 105, 34, 25),
    "btn1": (176, 136, 33, 25), "btn2": (215, 136, 33, 25), "btn3": (254, 136, 33, 25),
    "btnminus": (293, 136, 33, 25), "btnent": (332, 136, 29, 56), "btnm": (367, 136, 34, 25),
    "btn0": (176, 167, 72, 25), "btndot": (254, 167, 33, 25), "btnplus": (293, 167, 33, 25),
    "Edit3": (64, 6, 25, 21),
}


def skip(why):
    print(f"SKIP: {why}")
    sys.exit(SKIP)


class Session:
    """Xvfb, a D-Bus session with the accessibility bus, and the programs."""

    def __init__(self, workdir):
        self.procs = []
        self.env = dict(os.environ)
        self.env["XDG_RUNTIME_DIR"] = workdir
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env.pop("QT_QPA_PLATFORM", None)
        read_end, write_end = os.pipe()
        self.spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
                    "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end) as display:
            number = display.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.env["DISPLAY"] = ":" + number
        out = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1",
                              "--print-pid=1"], env=self.env, check=True,
                             capture_output=True, text=True).stdout.split()
        self.env["DBUS_SESSION_BUS_ADDRESS"] = out[0]
        self.dbus_pid = int(out[1])
        self.spawn(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        os.environ.update(self.env)

    def spawn(self, argv, **kwargs):
        proc = subprocess.Popen(argv, env=self.env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, **kwargs)
        self.procs.append(proc)
        return proc

    def close(self):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
        try:
            os.kill(self.dbus_pid, signal.SIGTERM)
        except (AttributeError, ProcessLookupError):
            pass

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, check=True,
                              capture_output=True, text=True, timeout=20).stdout


def wait_for(what, probe, timeout=10.0):
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(0.05)


class Window:
    """One running movrelta, driven by X input and read through AT-SPI."""

    def __init__(self, session, program, args=()):
        self.session = session
        env = dict(session.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
        self.proc = subprocess.Popen([program, *args], env=env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE, text=True)
        session.procs.append(self.proc)
        self.wid = wait_for("the window", lambda: self.find_window("^Movrelta - ")).split()[0]
        geometry = dict(line.split("=") for line in
                        session.xdotool("getwindowgeometry", "--shell", self.wid).split())
        self.x, self.y = int(geometry["X"]), int(geometry["Y"])
        self.size = int(geometry["WIDTH"]), int(geometry["HEIGHT"])
        session.xdotool("windowfocus", "--sync", self.wid)
        self.app = wait_for("the accessible application", self.find_application)

    def title(self, wid):
        """The caption the window manager shows (_NET_WM_NAME)."""
        out = subprocess.run(["xprop", "-id", wid, "_NET_WM_NAME"], env=self.session.env,
                             capture_output=True, text=True).stdout
        return out.split(" = ", 1)[1].strip().strip('"') if " = " in out else out

    def find_window(self, name):
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                                env=self.session.env, capture_output=True, text=True)
        return result.stdout.strip()

    def find_application(self):
        import pyatspi
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == self.proc.pid:
                    return app
            except Exception:  # an application that went away meanwhile
                continue
        return None

    def find(self, predicate):
        import pyatspi
        return pyatspi.utils.findDescendant(self.app, predicate)

    def text_of(self, accessible_name):
        control = self.find(lambda a: a.name == accessible_name)
        assert control is not None, f"no control named {accessible_name}"
        text = control.queryText()
        return text.getText(0, text.characterCount)

    def mark(self, description):
        label = self.find(lambda a: a.description == description)
        assert label is not None, f"no mark described as {description}"
        label.clear_cache()
        return label.name

    def click(self, *names):
        for name in names:
            left, top, width, height = LAYOUT[name]
            self.session.xdotool("mousemove", "--window", self.wid, "--sync",
                                 str(left + width // 2), str(top + height // 2), "click", "1")

    def type(self, text):
        self.session.xdotool("type", "--delay", "30", text)

    def key(self, *keys):
        self.session.xdotool("key", "--delay", "30", *keys)

    def expect(self, what, read, wanted):
        try:
            wait_for(what, lambda: read() == wanted, timeout=5)
        except AssertionError:
            raise AssertionError(f"{what}: wanted {wanted!r}, the window shows {read()!r}")
        print(f"ok - {what}: {wanted!r}")


def run(program):
    with tempfile.TemporaryDirectory() as workdir:
        os.chmod(workdir, 0o700)
        session = Session(workdir)
        try:
            scenario(session, program)
        finally:
            session.close()


def scenario(session, program):
    w = Window(session, program)
    result = lambda: w.text_of("計算結果")
    entry = lambda: w.text_of("入力")
    unit = lambda: w.text_of("丸め単位")
    operator = lambda: w.mark("演算子")

    # Centred on the whole screen, at the client size of the layout.
    assert w.size == (413, 196), w.size
    assert abs(w.x - (1024 - 413) // 2) <= 1 and abs(w.y - (768 - 196) // 2) <= 1, (w.x, w.y)
    assert w.title(w.wid) == "Movrelta - Movrelta 開発チーム", w.title(w.wid)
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
    rpn = Window(session, program, ["extra", "-RpN"])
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
    for tool in ("Xvfb", "xdotool", "dbus-daemon"):
        if shutil.which(tool) is None:
            skip(f"{tool} is not installed")
    if not os.path.exists("/usr/libexec/at-spi-bus-launcher"):
        skip("at-spi2-core is not installed")
    if importlib.util.find_spec("pyatspi") is None:
        skip("python3-pyatspi is not installed")
    run(os.path.abspath(sys.argv[1]))
    print("end-to-end: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
