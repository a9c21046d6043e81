#!/usr/bin/env python3
"""The MSI installed as an IT desk deploys it, in a fresh Wine prefix:
msiexec /i ... /qn puts the four files under C:\\Program Files\\Movrelta,
the Start-menu shortcut for all users and one uninstall entry with its
fields (read back with reg query); the installed movrelta.exe shows its
window in a private Xvfb, where it makes a settings file and a tape, and
the installed movrelta-cli.exe answers. Then a rebuild (fourth field up)
and a higher release each replace what is installed, leaving one entry and
their own files; the first package, now a downgrade, is refused with its
message; msiexec /x removes the program, the shortcut and the entry, and
leaves the settings and the tape. Last, a package installed into a folder
of the user's choosing (INSTALLDIR) is upgraded and uninstalled there: the
folder is kept in the registry, and the next packages find it.

Usage: msi_end_to_end.py --inspector WINPROBE.EXE --prefix PREFIX
                         --first MSI --rebuild MSI --higher MSI
The prefix is made anew. Exits 77 (skipped) only when Xvfb, xdotool or Wine
are missing.
"""

import argparse
import filecmp
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import window_end_to_end as e2e  # noqa: E402
from window_end_to_end import Failure, Inspector, Window, check, ok  # noqa: E402
from xsession import XSession, wait_for  # noqa: E402
import xsession  # noqa: E402

FILES = ["LICENSE.txt", "README.txt", "movrelta-cli.exe", "movrelta.exe"]
UNINSTALL = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
KEPT = "HKLM\\Software\\Movrelta"
DEFAULT_FOLDER = "C:\\Program Files\\Movrelta"
CUSTOM_FOLDER = "C:\\Office Tools\\Movrelta"
PRODUCTS = "HKLM\\Software\\Classes\\Installer\\Products"
DOWNGRADE_MESSAGE = ("A newer version of Movrelta is already installed. "
                     "To install this version, uninstall that one first.")
# msiexec's status as a Unix process status: its low eight bits.
ERROR_INSTALL_FAILURE = 1603 & 0xFF


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Installer:
    """msiexec and reg in the test's prefix."""

    def __init__(self, wine, workdir):
        self.wine = wine
        self.workdir = workdir
        self.logs = 0
        self.drive_c = drive_c = os.path.join(wine.prefix, "drive_c")
        self.folder = self.unix_path(DEFAULT_FOLDER)
        # Windows puts a per-machine package's ProgramMenuFolder in the Start
        # menu of all users; Wine 8 in the installing user's (a FIXME in its
        # msi.dll). Either is accepted; msi-check.sh shows the package asks
        # for the per-machine one.
        start_menu = ("Microsoft", "Windows", "Start Menu", "Programs", "Movrelta.lnk")
        self.shortcuts = [os.path.join(drive_c, "ProgramData", *start_menu),
                          wine.user_folder("AppData", "Roaming", *start_menu)]

    def shortcut(self):
        """The shortcut's path, or None."""
        found = [path for path in self.shortcuts if os.path.exists(path)]
        check(len(found) <= 1, f"two shortcuts: {found}")
        return found[0] if found else None

    def run(self, *argv, timeout=120):
        return subprocess.run([self.wine.loader, *argv], env=self.wine.env,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout)

    def unix_path(self, folder):
        """Where the prefix holds FOLDER, a path on its drive C:."""
        return os.path.join(self.drive_c, *folder[3:].split("\\"))

    def msiexec(self, action, msi, *properties):
        """msiexec ACTION MSI [PROPERTY=VALUE...] /qn with a verbose log:
        (status, log text)."""
        self.logs += 1
        log = os.path.join(self.workdir, f"msiexec-{self.logs}.log")
        done = self.run("msiexec", action, windows_path(msi), *properties, "/qn", "/l*v",
                        windows_path(log))
        text = ""
        if os.path.exists(log):
            data = open(log, "rb").read()
            text = data.decode("utf-16" if data[:2] == b"\xff\xfe" else "utf-8", "replace")
        return done.returncode, text

    def tree(self, key):
        """Every key under KEY (reg query /s): {key: {value: data}}."""
        out = self.run("reg", "query", key, "/s").stdout.decode("utf-8", "replace")
        keys, key = {}, None
        for line in out.splitlines():
            if line.startswith("HKEY_"):
                key = line.strip()
                keys[key] = {}
            elif key and line.strip():
                parts = re.split(r"\s{2,}|\t", line.strip(), maxsplit=2)
                if len(parts) >= 2:
                    keys[key][parts[0]] = parts[2] if len(parts) == 3 else ""
        return keys

    def entries(self):
        """The uninstall entries named Movrelta: {key: {value: data}}."""
        return {k: v for k, v in self.tree(UNINSTALL).items() if v.get("DisplayName") == "Movrelta"}

    def products(self):
        """Windows Installer's own record of the installed Movrelta products."""
        return {k: v for k, v in self.tree(PRODUCTS).items() if v.get("ProductName") == "Movrelta"}

    def key_exists(self, key):
        return self.run("reg", "query", key).returncode == 0

    def installed(self, folder=DEFAULT_FOLDER):
        path = self.unix_path(folder)
        return sorted(os.listdir(path)) if os.path.isdir(path) else []

    def kept_folder(self):
        """The folder the package keeps in the registry, or None."""
        values = [v for k, v in self.tree(KEPT).items() if k.lower().endswith("\\movrelta")]
        return values[0].get("InstallDir") if values else None


def extract(msi, into):
    """The files in MSI, by name (msiextract, as a user unpacks it)."""
    os.makedirs(into)
    subprocess.run(["msiextract", "-C", into, msi], check=True, capture_output=True)
    found = {}
    for root, _, names in os.walk(into):
        for name in names:
            found[name] = os.path.join(root, name)
    check(sorted(found) == FILES, f"{msi} holds {sorted(found)}")
    return found


def expect_installed(installer, msi, version, files, folder=DEFAULT_FOLDER):
    """One entry of VERSION with its fields, the files of MSI in FOLDER (and
    kept as the package's folder), the shortcut to them."""
    entries = installer.entries()
    check(len(entries) == 1, f"after {os.path.basename(msi)}: {len(entries)} uninstall entries "
                             f"{list(entries)}")
    (key, entry), = entries.items()
    wanted = {"DisplayVersion": version, "Publisher": "The Movrelta developers",
              "HelpLink": "https://movrelta.org/", "URLInfoAbout": "https://movrelta.org/"}
    for name, value in wanted.items():
        check(entry.get(name) == value, f"uninstall entry {name}: {entry.get(name)!r}, "
                                        f"wanted {value!r} ({entry})")
    # The entry's icon: Windows Installer keeps ARPPRODUCTICON with the
    # product, not in the uninstall key.
    products = installer.products()
    check(len(products) == 1, f"{len(products)} installed products: {list(products)}")
    icon = list(products.values())[0].get("ProductIcon", "")
    check(icon.lower().startswith("c:\\windows\\installer\\"), f"ProductIcon {icon!r}")
    icon_file = os.path.join(installer.wine.prefix, "drive_c", *icon[3:].split("\\"))
    check(os.path.isfile(icon_file) and open(icon_file, "rb").read(4) == b"\0\0\1\0",
          f"no icon at {icon}")
    check(installer.installed(folder) == FILES,
          f"installed files in {folder}: {installer.installed(folder)}")
    for name in FILES:
        check(filecmp.cmp(os.path.join(installer.unix_path(folder), name), files[name],
                          shallow=False),
              f"the installed {name} is not the one in {os.path.basename(msi)}")
    check(installer.kept_folder() == folder + "\\",
          f"the folder kept in {KEPT}: {installer.kept_folder()!r}, wanted {folder}\\")
    shortcut = installer.shortcut()
    check(shortcut, f"no shortcut at {installer.shortcuts}")
    link = open(shortcut, "rb").read()
    target = folder + "\\movrelta.exe"
    check(target.encode("utf-16-le") in link or target.encode() in link,
          f"the shortcut does not lead to {target}")
    return key


def use_installed(wine, inspector, installer):
    """The installed programs: the window shows, and keeps a tape and a
    setting; the terminal program answers. Returns the kept files' bytes."""
    cli = installer.run("C:\\Program Files\\Movrelta\\movrelta-cli.exe", "2時37分+5時10分=")
    got = cli.stdout.decode("utf-8", "replace")
    check(cli.returncode == 0 and got == "   1日   0時   0分  \n",
          f"the installed movrelta-cli.exe printed {got!r} ({cli.returncode})")
    ok("the installed movrelta-cli.exe answers")

    exe = "C:\\Program Files\\Movrelta\\movrelta.exe"
    w = Window(wine, inspector, exe)
    w.click("btn2", "btnh", "btn3", "btn7", "btnm")
    w.type("+")
    w.click("btn5", "btnh", "btn1", "btn0", "btnm", "btnent")
    w.expect("the installed window's result", lambda: w.text("Edit1"), "   1日   0時   0分  ")
    # 常に手前に表示 from the context menu, kept in the settings file.
    w.key("Tab")
    w.open_menu("shift+F10")
    w.key("Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return")
    w.expect("always on top", lambda: bool(w.state()["exstyle"] & e2e.WS_EX_TOPMOST), True)
    ini = wine.user_folder("AppData", "Roaming", "Movrelta", "movrelta.ini")
    tape = wine.user_folder("AppData", "Local", "Movrelta", "tape")
    wait_for("the settings file", lambda: os.path.exists(ini) and
             "alwaysOnTop=true" in open(ini, encoding="utf-8", errors="replace").read())
    w.close()
    check(os.path.isfile(tape) and os.path.getsize(tape) > 0, f"no tape at {tape}")
    ok("the installed movrelta.exe shows its window, keeps a setting and a tape")
    return {path: open(path, "rb").read() for path in (ini, tape)}


def refused_box(wine, inspector, msi):
    """msiexec /i MSI /qb: the text of the box it refuses with, once closed."""
    proc = wine.spawn(["msiexec", "/i", windows_path(msi), "/qb"])

    def box_with_text():
        # The box that says something: not a dialog still being filled, nor
        # the basic interface's progress window, should one show first.
        for found in inspector.ask("windows"):
            if found["pid"] != 0 and found["class"] == "#32770":
                texts = [c["text"] for c in inspector.ask("dump-hwnd", found["hwnd"])["controls"]
                         if c["class"] == "Static" and c["text"]]
                if texts and any(c["class"] == "Button" for c in inspector.ask(
                        "dump-hwnd", found["hwnd"])["controls"]):
                    return found, texts
        return None

    box, texts = wait_for("msiexec's box", box_with_text, timeout=60)
    inspector.ask("close", box["hwnd"])
    status = proc.wait(60)
    check(status == ERROR_INSTALL_FAILURE, f"msiexec /qb ended with status {status}")
    ok(f"msiexec /qb: a box {box['title']!r}: {texts}")
    return texts[0] if len(texts) == 1 else texts


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--inspector", required=True)
    parser.add_argument("--prefix", required=True)
    for name in ("first", "rebuild", "higher"):
        parser.add_argument(f"--{name}", required=True)
    args = parser.parse_args()
    args.prefix = os.path.abspath(args.prefix)
    xsession.require(dbus=False, atspi=False)
    if not (shutil.which("wine64") or os.path.exists("/usr/lib/wine/wine64")):
        xsession.skip("Wine is not installed")
    msis = {name: os.path.abspath(getattr(args, name)) for name in ("first", "rebuild", "higher")}
    versions = {name: re.search(r"movrelta-([0-9.]+)-win64\.msi$", msi).group(1)
                for name, msi in msis.items()}

    # A fresh prefix: nothing installed by an earlier run.
    for stale in (args.prefix, args.prefix + ".lock"):
        if os.path.isdir(stale):
            shutil.rmtree(stale)
        elif os.path.exists(stale):
            os.remove(stale)
    subprocess.run(["bash", os.path.join(HERE, "wine-prefix.sh"), args.prefix], check=True)

    with tempfile.TemporaryDirectory() as unpacked, \
            XSession(screen="1024x768x24", xvfb_args=("-dpi", "96", "-nocursor"),
                     dbus=False, atspi=False) as session:
        files = {name: extract(msi, os.path.join(unpacked, name)) for name, msi in msis.items()}
        wine = e2e.Wine(session, args.prefix)
        installer = Installer(wine, session.workdir)
        try:
            status, log = installer.msiexec("/i", msis["first"])
            check(status == 0, f"msiexec /i {msis['first']}: status {status}\n{log[-3000:]}")
            first_key = expect_installed(installer, msis["first"], versions["first"],
                                         files["first"])
            check(not installer.key_exists("HKCU\\Software\\Movrelta"),
                  "the installer wrote HKCU\\Software\\Movrelta")
            values = installer.tree(KEPT)
            check([list(v) for v in values.values()] == [["InstallDir"]],
                  f"the installer wrote more than its folder under {KEPT}: {values}")
            ok(f"msiexec /i /qn {versions['first']}: the four files under "
               f"{DEFAULT_FOLDER}, kept in the registry; the shortcut, one uninstall entry")

            inspector = Inspector(wine, os.path.abspath(args.inspector))
            kept = use_installed(wine, inspector, installer)

            # Signed, unsigned, signed: each package brings programs of other
            # bytes, so the installed ones show which package put them there.
            for before, after in (("first", "rebuild"), ("rebuild", "higher")):
                check(not filecmp.cmp(files[before]["movrelta.exe"], files[after]["movrelta.exe"],
                                      shallow=False),
                      f"the {before} and the {after} package hold the same movrelta.exe")
            for name in ("rebuild", "higher"):
                status, log = installer.msiexec("/i", msis[name])
                check(status == 0, f"msiexec /i {msis[name]}: status {status}\n{log[-3000:]}")
                key = expect_installed(installer, msis[name], versions[name], files[name])
                check(key != first_key, "the upgrade kept the first product's entry")
                ok(f"msiexec /i /qn {versions[name]} over the installed one: "
                   "one entry, its version and files")

            # A downgrade: refused silently with /qn, and with the basic
            # interface (/qb) in a box that names the reason.
            status, log = installer.msiexec("/i", msis["first"])
            check(status == ERROR_INSTALL_FAILURE,
                  f"installing {versions['first']} over {versions['higher']}: status {status}\n"
                  f"{log[-3000:]}")
            check(re.search(r"MOVRELTA_NEWER = \{[0-9A-F-]+\}", log),
                  f"the refused downgrade's log does not show the newer product:\n{log[-3000:]}")
            check(refused_box(wine, inspector, msis["first"]) == DOWNGRADE_MESSAGE,
                  "the downgrade's box does not say why")
            expect_installed(installer, msis["higher"], versions["higher"], files["higher"])
            ok(f"msiexec /i {versions['first']} over {versions['higher']} is refused, "
               "in a box that says why with /qb, and changes nothing")

            status, log = installer.msiexec("/x", msis["higher"])
            check(status == 0, f"msiexec /x: status {status}\n{log[-3000:]}")
            check(not installer.entries(), f"uninstall entries left: {installer.entries()}")
            check(not installer.products(), f"products left: {installer.products()}")
            check(not os.path.exists(installer.folder),
                  f"left in the program folder: {installer.installed()}")
            check(not installer.shortcut(), "the shortcut is left")
            check(not installer.key_exists(KEPT), f"{KEPT} is left")
            for path, data in kept.items():
                check(os.path.isfile(path) and open(path, "rb").read() == data,
                      f"uninstalling changed or removed {path}")
            ok("msiexec /x /qn: the program, the shortcut, the entry and the kept folder gone; "
               "the settings and the tape kept")

            # A folder of the administrator's choosing: the upgrade and the
            # uninstall find it without being told again.
            status, log = installer.msiexec("/i", msis["first"], f"INSTALLDIR={CUSTOM_FOLDER}")
            check(status == 0, f"msiexec /i INSTALLDIR=: status {status}\n{log[-3000:]}")
            expect_installed(installer, msis["first"], versions["first"], files["first"],
                             CUSTOM_FOLDER)
            check(not os.path.exists(installer.folder), f"files in {DEFAULT_FOLDER} too")
            status, log = installer.msiexec("/i", msis["higher"])
            check(status == 0, f"msiexec /i {msis['higher']}: status {status}\n{log[-3000:]}")
            expect_installed(installer, msis["higher"], versions["higher"], files["higher"],
                             CUSTOM_FOLDER)
            check(not os.path.exists(installer.folder),
                  f"the upgrade installed into {DEFAULT_FOLDER}: {installer.installed()}")
            status, log = installer.msiexec("/x", msis["higher"])
            check(status == 0, f"msiexec /x: status {status}\n{log[-3000:]}")
            check(not installer.entries(), f"uninstall entries left: {installer.entries()}")
            check(not os.path.exists(installer.unix_path(CUSTOM_FOLDER)),
                  f"left in {CUSTOM_FOLDER}: {installer.installed(CUSTOM_FOLDER)}")
            check(not installer.shortcut() and not installer.key_exists(KEPT),
                  "the shortcut or the kept folder is left")
            ok(f"INSTALLDIR={CUSTOM_FOLDER}: installed there, upgraded there without "
               "INSTALLDIR and with one entry, uninstalled from there")
        finally:
            wine.stop()
    print("MSI end-to-end: all checks passed")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except AssertionError as failure:
        print(f"FAIL: {failure}")
        sys.exit(1)
