"""A private X session for tests and measurements of the real window.

XSession starts Xvfb on a display number it picks itself, optionally a D-Bus
session bus with the accessibility bus (AT-SPI), and optionally a window
manager; closing it ends everything it started, in reverse order. App runs
one program in that session, drives it with X input (xdotool) and reads it
back through AT-SPI, as a screen reader would.

    import sys, os
    sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
    import xsession

    xsession.require(atspi=True, wm="openbox")   # exits 77 (skipped) if missing
    with xsession.XSession(wm="openbox") as session:
        app = xsession.App(session, ["build/default/window/movrelta"])
        app.click("btn7", "btnh")                # controls of MAIN_LAYOUT
        app.key("Return")
        app.expect("result", lambda: app.text_of("計算結果"), "...")

XSession(screen="1024x768x24", xvfb_args=(), dbus=True, atspi=True, wm=None,
         framebuffer=False)
    .env          environment for programs in the session (DISPLAY, bus, ...)
    .display      ":N"
    .workdir      a private 0700 directory, removed on close
    .framebuffer  with framebuffer=True: the screen as an XWD file Xvfb keeps current
    .spawn(argv, env=None, **popen)   start a program that close() ends
    .run(argv)                        run to completion, return stdout
    .xdotool(*args)                   run xdotool, return stdout
    .property(wid, name)              an X property as xprop prints it, or None
    .set_clipboard(text, selection="clipboard")   own an X selection (xclip)
    .clipboard(selection="clipboard")             the text of an X selection
    .start_wm(name="openbox")         start a window manager, wait until it manages
    .close()

App(session, argv, title="^Movrelta - ", layout=MAIN_LAYOUT, env=None)
    .proc, .wid                       the process and its (client) X window
    .geometry(wid=None)               (x, y, width, height) of the client area
    .frame(wid=None)                  the same of the window manager's frame window
    .frame_extents(wid=None)          (left, right, top, bottom), or None
    .title(wid=None)                  _NET_WM_NAME
    .find_window(regex)               ids of visible windows whose name matches
    .accessible                       the AT-SPI application object
    .find(predicate)                  first accessible descendant that matches
    .text_of(name)                    text of the accessible named NAME
    .mark(description)                caption of the label described so
    .click(*names), .click_at(x, y, button=1)
    .type(text), .key(*keys)
    .expect(what, read, wanted)       wait until read() == wanted, print "ok"
    .keyboard_window()                the X window that has the keyboard focus, or None
    .wait_keyboard(what, wid=None)    wait until WID (default: the window) has it
wait_for(what, probe, timeout=10.0)   poll until probe() is true, return it
has_state(accessible, state)          whether it is in that AT-SPI state now (not cached)
holds(what, probe, seconds)           fail as soon as probe() is false within SECONDS

A key reaches the window that has the keyboard when the X server takes it.
After a dialog or another window opens or closes, or a click that the
window manager answers by moving the focus, a test waits for the keyboard
(.wait_keyboard, or a control's focused state) before the next key: seeing
the window on the screen does not prove it.

WaylandSession(screen="1024x768")     a headless weston instead of Xvfb, with D-Bus and
                                      AT-SPI; no X display. .env, .workdir, .spawn(),
                                      .run(), .close() as above; .weston_log
WaylandApp(session, argv, env=None)   one program as a Wayland client, driven only
                                      through AT-SPI: .press(name) runs a button's action
                                      and waits until the button has clicked;
                                      .accessible, .find, .text_of, .mark, .expect as App

FocusEvents()                         accessibles that gain the focus, as AT-SPI tells
    .wait(what, predicate, timeout=10.0)   the first one that matches
    .close()
menu_items(menu)                      names of a menu's items (accessible or not)

pyatspi talks to the accessibility bus of the first session it sees, so a
process opens at most one XSession with atspi=True.
"""

import importlib.util
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
ATSPI_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"

# The main window's controls in client coordinates: left, top, width, height.
MAIN_LAYOUT = {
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


def require(*, dbus=True, atspi=True, wm=None, clipboard=False):
    """Exits with SKIP when a tool the session needs is not installed."""
    tools = ["Xvfb", "xdotool", "xprop", "xwininfo"]
    if dbus or atspi:
        tools.append("dbus-daemon")
    if wm:
        tools.append(wm)
    if clipboard:
        tools.append("xclip")
    for tool in tools:
        if shutil.which(tool) is None:
            skip(f"{tool} is not installed")
    if atspi:
        if not os.path.exists(ATSPI_LAUNCHER):
            skip("at-spi2-core is not installed")
        if importlib.util.find_spec("pyatspi") is None:
            skip("python3-pyatspi is not installed")


def wait_for(what, probe, timeout=10.0):
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(0.05)


def has_state(accessible, state):
    """Whether ACCESSIBLE is in STATE (a pyatspi.STATE_*) now, asked again,
    not taken from the cache of an earlier answer."""
    accessible.clear_cache()
    return accessible.getState().contains(state)


def holds(what, probe, seconds):
    """Watches for SECONDS that probe() stays true, failing as soon as it is
    not: for what must not happen, where nothing the program shows afterwards
    proves that its chance has passed."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not probe():
            raise AssertionError(f"no longer so: {what}")
        time.sleep(0.05)


class FocusEvents:
    """Listens to AT-SPI focus changes from now on. Qt leaves popup windows
    (menus) out of the application's accessible children, so a menu is found
    through the focus event of its selected item."""

    def __init__(self):
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi, GLib
        self._context = GLib.MainContext.default()
        self.seen = []
        self._listener = Atspi.EventListener.new(self._on_event)
        self._listener.register("object:state-changed:focused")

    def _on_event(self, event):
        if event.detail1:
            self.seen.append(event.source)

    def wait(self, what, predicate, timeout=10.0):
        def probe():
            while self._context.iteration(False):
                pass
            for source in self.seen:
                try:
                    if predicate(source):
                        return source
                except Exception:  # gone meanwhile
                    continue
            return None
        return wait_for(what, probe, timeout)

    def close(self):
        self._listener.deregister("object:state-changed:focused")


def menu_items(menu):
    items = []
    for i in range(menu.get_child_count()):
        item = menu.get_child_at_index(i)
        items.append(item.get_name() if item is not None else None)
    return items


def require_wayland():
    """Exits with SKIP when weston or the accessibility tools are missing."""
    if shutil.which("weston") is None:
        skip("weston is not installed")
    require(dbus=True, atspi=True)


class XSession:
    """Xvfb, optionally D-Bus with AT-SPI and a window manager, and the programs."""

    def __init__(self, screen="1024x768x24", xvfb_args=(), dbus=True, atspi=True, wm=None,
                 framebuffer=False):
        self.procs = []
        self.dbus_pid = None
        self.workdir = tempfile.mkdtemp(prefix="movrelta-x-")
        self.framebuffer = None
        if framebuffer:
            xvfb_args = ("-fbdir", self.workdir, *xvfb_args)
            self.framebuffer = os.path.join(self.workdir, "Xvfb_screen0")
        try:
            self._start(screen, xvfb_args, dbus or atspi, atspi, wm)
        except BaseException:
            self.close()
            raise

    def _start(self, screen, xvfb_args, dbus, atspi, wm):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith("WAYLAND_") and k not in ("QT_QPA_PLATFORM", "DISPLAY",
                                                              "DBUS_SESSION_BUS_ADDRESS")}
        env["XDG_RUNTIME_DIR"] = self.workdir
        self.env = env
        read_end, write_end = os.pipe()
        self.spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen,
                    "-nolisten", "tcp", "-noreset", *xvfb_args], pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end) as display:
            number = display.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        env["DISPLAY"] = self.display
        if dbus:
            out = self.run(["dbus-daemon", "--session", "--fork", "--print-address=1",
                            "--print-pid=1"]).split()
            env["DBUS_SESSION_BUS_ADDRESS"] = out[0]
            self.dbus_pid = int(out[1])
        if atspi:
            self.spawn([ATSPI_LAUNCHER, "--launch-immediately"])
            # pyatspi, in this process, finds the bus through these.
            os.environ.update(DISPLAY=env["DISPLAY"],
                              DBUS_SESSION_BUS_ADDRESS=env["DBUS_SESSION_BUS_ADDRESS"],
                              XDG_RUNTIME_DIR=self.workdir)
        if wm:
            self.start_wm(wm)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def spawn(self, argv, env=None, **popen):
        popen.setdefault("stdout", subprocess.DEVNULL)
        popen.setdefault("stderr", subprocess.DEVNULL)
        proc = subprocess.Popen(argv, env=env or self.env, **popen)
        self.procs.append(proc)
        return proc

    def run(self, argv, timeout=20):
        return subprocess.run(argv, env=self.env, check=True, capture_output=True, text=True,
                              timeout=timeout).stdout

    def xdotool(self, *args):
        return self.run(["xdotool", *args])

    def property(self, wid, name):
        out = subprocess.run(["xprop", "-notype", *(["-root"] if wid == "root" else ["-id", wid]),
                              name], env=self.env, capture_output=True, text=True).stdout.strip()
        # "NAME = value", "NAME: window id # 0x..", or "NAME:  not found."
        found = re.match(re.escape(name) + r"(?: = |: )(.*)", out)
        if not found or found.group(1).strip() in ("not found.", "no such atom on any window."):
            return None
        return found.group(1).strip()

    def set_clipboard(self, text, selection="clipboard"):
        """Owns SELECTION ("clipboard" or "primary") with TEXT until another owner takes it."""
        owner = self.spawn(["xclip", "-quiet", "-selection", selection], stdin=subprocess.PIPE)
        owner.stdin.write(text.encode())
        owner.stdin.close()
        wait_for(f"the {selection} selection", lambda: self.clipboard(selection) == text)

    def clipboard(self, selection="clipboard"):
        out = subprocess.run(["xclip", "-o", "-selection", selection], env=self.env,
                             capture_output=True, timeout=20)
        return out.stdout.decode() if out.returncode == 0 else None

    def start_wm(self, name="openbox"):
        # Its own configuration directories, so the user's settings play no part.
        env = dict(self.env, XDG_CONFIG_HOME=os.path.join(self.workdir, "config"),
                   XDG_CACHE_HOME=os.path.join(self.workdir, "cache"),
                   XDG_DATA_HOME=os.path.join(self.workdir, "data"))
        argv = [name, "--sm-disable"] if name == "openbox" else [name]
        self.spawn(argv, env=env)
        wait_for(f"{name} to manage the screen",
                 lambda: (self.property("root", "_NET_SUPPORTING_WM_CHECK") or "").startswith(
                     "window id"))

    def close(self):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        self.procs = []
        if self.dbus_pid is not None:
            try:
                os.kill(self.dbus_pid, 15)
            except ProcessLookupError:
                pass
            self.dbus_pid = None
        shutil.rmtree(self.workdir, ignore_errors=True)


class App:
    """One running program, driven by X input and read through AT-SPI."""

    def __init__(self, session, argv, title="^Movrelta - ", layout=MAIN_LAYOUT, env=None):
        self.session = session
        self.layout = layout
        env = dict(session.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
                   **(env or {}))
        self.proc = session.spawn(list(argv), env=env, stderr=subprocess.PIPE, text=True)
        self.wid = wait_for("the window", lambda: self.find_window(title)).split()[0]
        session.xdotool("windowfocus", "--sync", self.wid)
        self._accessible = None

    @property
    def accessible(self):
        if self._accessible is None:
            self._accessible = wait_for("the accessible application", self._find_application)
        return self._accessible

    def geometry(self, wid=None):
        info = self.session.run(["xwininfo", "-id", wid or self.wid])

        def field(name):
            return int(re.search(name + r":\s+(-?\d+)", info).group(1))

        return (field("Absolute upper-left X"), field("Absolute upper-left Y"),
                field("Width"), field("Height"))

    def frame(self, wid=None):
        """Geometry of the window manager's frame: the top-level ancestor window."""
        tree = self.session.run(["xwininfo", "-tree", "-id", wid or self.wid])
        root = re.search(r"Root window id: (0x[0-9a-f]+)", tree).group(1)
        child = wid or self.wid
        parent = re.search(r"Parent window id: (0x[0-9a-f]+)", tree).group(1)
        while parent != root:
            child = parent
            tree = self.session.run(["xwininfo", "-tree", "-id", child])
            parent = re.search(r"Parent window id: (0x[0-9a-f]+)", tree).group(1)
        return self.geometry(child)

    def frame_extents(self, wid=None):
        value = self.session.property(wid or self.wid, "_NET_FRAME_EXTENTS")
        return tuple(int(n) for n in value.split(",")) if value else None

    def title(self, wid=None):
        value = self.session.property(wid or self.wid, "_NET_WM_NAME") or ""
        return value.strip('"')

    def find_window(self, name):
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                                env=self.session.env, capture_output=True, text=True)
        return result.stdout.strip()

    def _find_application(self):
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
        return pyatspi.utils.findDescendant(self.accessible, predicate)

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

    def click_at(self, x, y, button=1):
        self.session.xdotool("mousemove", "--window", self.wid, "--sync", str(x), str(y),
                             "click", str(button))

    def click(self, *names):
        for name in names:
            left, top, width, height = self.layout[name]
            self.click_at(left + width // 2, top + height // 2)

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

    def keyboard_window(self):
        out = subprocess.run(["xdotool", "getwindowfocus"], env=self.session.env,
                             capture_output=True, text=True)
        return out.stdout.strip() if out.returncode == 0 else None

    def wait_keyboard(self, what, wid=None):
        """Waits until the X window WID (the program's window by default) has
        the keyboard: keys sent from then on reach it."""
        wanted = str(int(wid or self.wid, 0))
        try:
            wait_for(f"{what} to have the keyboard", lambda: self.keyboard_window() == wanted)
        except AssertionError:
            raise AssertionError(f"{what}: the keyboard is with X window "
                                 f"{self.keyboard_window()}, not {wanted}")


class WaylandSession(XSession):
    """weston's headless backend, a D-Bus session bus and the accessibility
    bus; the programs run as Wayland clients (QT_QPA_PLATFORM=wayland)."""

    def __init__(self, screen="1024x768"):
        super().__init__(screen=screen)

    def _start(self, screen, xvfb_args, dbus, atspi, wm):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith("WAYLAND_") and k not in ("QT_QPA_PLATFORM", "DISPLAY",
                                                              "DBUS_SESSION_BUS_ADDRESS")}
        # The compositor's socket goes into a private directory of its own
        # (mkdtemp makes it 0700, as Wayland asks).
        env["XDG_RUNTIME_DIR"] = self.workdir
        self.env = env
        self.display = f"movrelta-linux-wayland-{os.getpid()}"
        width, height = screen.split("x")[:2]
        self.weston_log = os.path.join(self.workdir, "weston.log")
        self.spawn(["weston", "--backend=headless-backend.so", f"--socket={self.display}",
                    f"--width={width}", f"--height={height}", "--idle-time=0", "--no-config",
                    f"--log={self.weston_log}"])
        socket = os.path.join(self.workdir, self.display)
        try:
            wait_for("weston's socket", lambda: os.path.exists(socket))
        except AssertionError:
            log = open(self.weston_log).read() if os.path.exists(self.weston_log) else ""
            raise RuntimeError(f"weston did not start:\n{log}")
        env["WAYLAND_DISPLAY"] = self.display
        env["QT_QPA_PLATFORM"] = "wayland"
        out = self.run(["dbus-daemon", "--session", "--fork", "--print-address=1",
                        "--print-pid=1"]).split()
        env["DBUS_SESSION_BUS_ADDRESS"] = out[0]
        self.dbus_pid = int(out[1])
        self.spawn([ATSPI_LAUNCHER, "--launch-immediately"])
        os.environ.pop("DISPLAY", None)
        os.environ.update(DBUS_SESSION_BUS_ADDRESS=env["DBUS_SESSION_BUS_ADDRESS"],
                          XDG_RUNTIME_DIR=self.workdir)


class WaylandApp(App):
    """One program on the Wayland session, driven and read through AT-SPI only:
    there is no way to send it input from outside."""

    def __init__(self, session, argv, env=None):
        self.session = session
        self.layout = MAIN_LAYOUT
        env = dict(session.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
                   **(env or {}))
        # Standard error to a file: a pipe read only at the end could fill
        # and stop the program, and the file is there to show on a failure.
        self.errors = os.path.join(session.workdir, "program-errors.txt")
        with open(self.errors, "w") as errors:
            self.proc = session.spawn(list(argv), env=env, stderr=errors)
        self._accessible = None
        wait_for("the window", lambda: self.accessible.childCount > 0)

    def window(self, name):
        """The top-level accessible (window or dialog) named NAME, or None."""
        app = self.accessible
        for i in range(app.childCount):
            child = app.getChildAtIndex(i)
            if child is not None and child.name == name:
                return child
        return None

    def action(self, accessible, name):
        actions = accessible.queryAction()
        for i in range(actions.nActions):
            if actions.getName(i) == name:
                actions.doAction(i)
                return
        raise AssertionError(f"{accessible.name!r} has no action {name}: "
                             f"{[actions.getName(i) for i in range(actions.nActions)]}")

    def press(self, *names):
        import pyatspi
        for name in names:
            button = self.find(lambda a: a.name == name and a.getRoleName() == "push button")
            assert button is not None, f"no button {name}"
            self.action(button, "Press")
            # Qt clicks a pressed button 100 ms later, and a second press
            # of the same button meanwhile would be lost: the button stays
            # down until its click has been handled.
            wait_for(f"the click on {name}", lambda: not has_state(button, pyatspi.STATE_PRESSED))

    def written(self):
        """What the program has written to standard error so far."""
        with open(self.errors, encoding="utf-8", errors="replace") as f:
            return f.read()

    def stop(self):
        """Ends the program; returns what it wrote to standard error."""
        self.proc.terminate()
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        return self.written()
