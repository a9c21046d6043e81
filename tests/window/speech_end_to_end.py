#!/usr/bin/env python3
"""What a screen reader says of the real movrelta: Debian's own screen
reader, Orca, runs in a private X session (Xvfb, a window manager, D-Bus and
the accessibility bus) with speech-dispatcher's dummy output, and writes every
utterance into its debug file as "SPEECH OUTPUT: '...'". A calculation is
typed with keys and clicked with the mouse; after a separator, +, =, M and R
Orca must have said the entry, the result or the memory.

Usage: speech_end_to_end.py PATH/TO/movrelta
Exits 77 (skipped) only when Xvfb, xdotool, D-Bus, AT-SPI, openbox, Orca or
speech-dispatcher are missing, or when another Orca of the same user (a
screen reader in use) still runs after two minutes: it is never ended.
"""

import fcntl
import os
import pty
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import xsession  # noqa: E402
from xsession import App, XSession, wait_for  # noqa: E402

SPEECH = re.compile(r"SPEECH OUTPUT: '(.*)' ?\{'established'")


TURN = None


def take_turn():
    """Waits for this user's other runs of the test to end, then holds the
    turn until this process ends."""
    global TURN
    path = os.path.join(tempfile.gettempdir(), f"movrelta-orca-{os.getuid()}.lock")
    TURN = open(path, "a")
    os.chmod(path, 0o600)
    try:
        fcntl.flock(TURN, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except BlockingIOError:
        print("waiting for another run of the test to end", flush=True)
        fcntl.flock(TURN, fcntl.LOCK_EX)


def other_orcas():
    found = subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"],
                           capture_output=True, text=True).stdout.split()
    return [int(pid) for pid in found]


class Orca:
    """Orca in the session, its home and speech-dispatcher's configuration
    its own, and what it has said so far. Its debug file is a terminal
    (a pty that this process reads), which Python writes a line at a time:
    a plain file would hold the last utterances in Orca's buffer."""

    def __init__(self, session):
        home = os.path.join(session.workdir, "orca-home")
        speechd = os.path.join(home, ".config", "speech-dispatcher")
        os.makedirs(speechd)
        with open(os.path.join(speechd, "speechd.conf"), "w") as conf:
            conf.write('AddModule "dummy" "sd_dummy" ""\nDefaultModule dummy\n')
        self._text = []
        self._lock = threading.Lock()
        master, slave = pty.openpty()
        threading.Thread(target=self._read, args=(master,), daemon=True).start()
        env = dict(session.env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local", "share"))
        # Orca runs once per user: started with --replace it kills every
        # other Orca of the user, on any display (another run of this test,
        # or the user's own screen reader), and it waits for ever while one
        # it killed is not yet reaped; started without, it ends at once if
        # another runs. So runs of this test take turns, and one that finds
        # another Orca still running after its turn leaves it alone.
        take_turn()
        try:
            wait_for("the user's other Orca to end", lambda: not other_orcas(), timeout=120)
        except AssertionError:
            xsession.skip(f"another Orca of this user runs (process {other_orcas()}); "
                          "it is left alone")
        self.proc = session.spawn(["orca", "--debug", "--debug-file", os.ttyname(slave)],
                                  env=env)
        # Kept open here: with no slave end open the reads would end at once.
        self._slave = slave
        self.heard = 0
        # Orca answers slowly at first (its first key event may take many seconds).
        self.wait("Orca to start", lambda said: said.startswith("Screen reader on"), timeout=60)

    def _read(self, master):
        while True:
            try:
                chunk = os.read(master, 65536)
            except OSError:
                return
            if not chunk:
                return
            with self._lock:
                self._text.append(chunk)

    def log(self):
        with self._lock:
            return b"".join(self._text).decode("utf-8", errors="replace")

    def said(self):
        return SPEECH.findall(self.log())

    def wait(self, what, match, timeout=30):
        """Waits until Orca says something that MATCH accepts, after what was heard before."""
        def probe():
            said = self.said()
            for i in range(self.heard, len(said)):
                if match(said[i]):
                    self.heard = i + 1
                    return said[i]
            return None
        try:
            found = wait_for(what, probe, timeout=timeout)
        except AssertionError:
            if os.environ.get("KEEP_ORCA_LOG"):
                with open(os.environ["KEEP_ORCA_LOG"], "w") as kept:
                    kept.write(self.log())
            status = self.proc.poll()
            ended = "" if status is None else (
                f" (Orca ended with status {status}"
                + (": killed, as another Orca started with --replace ends every other"
                   if status == -9 else "") + ")")
            raise AssertionError(f"Orca did not say {what}; it said "
                                 f"{self.said()[self.heard:]!r}{ended}")
        print(f"ok - Orca said {found!r}")
        return found

    def expect(self, sentence, timeout=30):
        return self.wait(repr(sentence), lambda said: sentence in said, timeout)

    def releases(self):
        return self.log().count("Dequeued mouse:button:1r")

    def expect_after_click(self, sentence, releases, timeout=30):
        """Waits until Orca has said SENTENCE and taken the click's release
        (it had seen RELEASES before the click; if it sees the click at
        all), then checks that nothing
        came after the sentence: Orca stops any speech when it handles a
        press, and speaking anything else cuts the sentence off, so a result
        followed by either is never heard."""
        self.expect(sentence, timeout)
        # The registry looks at the pointer now and then: a click between two
        # looks reaches Orca not at all, and then nothing of it can cut in.
        deadline = time.monotonic() + 5
        while self.releases() <= releases and time.monotonic() < deadline:
            time.sleep(0.05)
        log = self.log()
        spoken = [m for m in SPEECH.finditer(log) if sentence in m.group(1)]
        after = log[spoken[-1].end():]
        cut = re.search(r"Interrupting presentation|SPEECH OUTPUT: '(?![^']*" +
                        re.escape(sentence) + ")", after)
        assert cut is None, f"after {sentence!r} Orca went on: {after[cut.start():][:300]!r}"
        print(f"ok - nothing cut {sentence!r} short")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    xsession.require(atspi=True, wm="openbox")
    for tool in ("orca", "speech-dispatcher"):
        if shutil.which(tool) is None:
            xsession.skip(f"{tool} is not installed")
    import pyatspi
    with XSession(wm="openbox") as session:
        orca = Orca(session)
        data = os.path.join(session.workdir, "app")
        app = App(session, [sys.argv[1]],
                  env={"XDG_CONFIG_HOME": os.path.join(data, "config"),
                       "XDG_DATA_HOME": os.path.join(data, "data")})
        # The focus is in the rounding group at start.
        orca.expect("切り捨て", timeout=60)

        # Keys: the reader echoes each one itself; the calculator says the
        # entry after a separator and the result after + and =.
        app.type("2.")
        orca.expect("入力 2日", timeout=60)
        app.type("3.")
        orca.expect("入力 2日 3時間")
        app.type("+")
        # The rounding mode moved from round down to round up: said once.
        orca.expect("結果 2日 3時間 0分。切り上げに変わりました")

        # Clicks: the focus stays on the button clicked.
        app.click("btn5", "btnd")
        orca.expect("入力 5日")
        app.click("btnent")
        orca.expect("結果 7日 3時間 0分")

        # The memory and R.
        app.type("m")
        orca.expect("メモリー 7日 3時間 0分")
        app.type("a")
        orca.expect("結果 0時間 0分")
        app.click("Button2")  # R
        orca.expect("入力 7日 3時間 0分")
        app.type("-")
        orca.expect("結果 7日 3時間 0分")
        app.type("8.=")
        orca.expect("結果 マイナス 4時間 45分")

        # Typed keys leave the focus in the rounding group; = clicked then
        # moves it to the button, and the result must still be heard.
        app.type("2.")
        orca.expect("入力 2日")
        releases = orca.releases()
        app.click("btnent")
        orca.expect_after_click("結果 2日 0時間 0分", releases)

        # Digits and BS are left to the reader's own echo: nothing of the
        # calculator's is said until the next +.
        app.type("12")
        app.key("BackSpace")
        app.type("+")
        said = orca.wait("the next result", lambda said: "notification" in said)
        assert "結果 " in said, f"after digits and BS Orca said {said!r} before the result"

        # 結果を読み上げる switched off in the settings dialog (Alt+R, then
        # Enter for OK): the calculator says nothing more, and it is kept.
        # A shortcut on a check box moves the focus at once and toggles the
        # box a moment later: Enter waits for the box to be cleared, or it
        # would accept the dialog with the box still set.
        app.key("ctrl+comma")
        orca.expect("設定 dialog")
        app.key("alt+r")
        orca.expect("結果を読み上げる")
        box = app.find(lambda a: a.name == "結果を読み上げる" and
                       a.getRole() == pyatspi.ROLE_CHECK_BOX)
        assert box is not None, "no check box 結果を読み上げる"
        wait_for("結果を読み上げる to be cleared",
                 lambda: not xsession.has_state(box, pyatspi.STATE_CHECKED))
        app.key("Return")
        settings = os.path.join(data, "config", "movrelta", "movrelta.ini")
        wait_for("the setting to be kept", lambda: os.path.exists(settings) and
                 "speakResults=false" in open(settings, encoding="utf-8").read())
        app.wait_keyboard("the calculator, the dialog closed")
        heard = len(orca.said())
        # AC first: the result then does not hang on what came before.
        app.type("a1.2.+")
        app.expect("the result of a1.2.+", lambda: app.text_of("計算結果"),
                   "   1日   2時   0分  ")
        # The window has handled the keys; whatever it gave the reader then
        # comes before what the settings dialog, opened next, makes it say.
        app.key("ctrl+comma")
        orca.expect("設定 dialog")
        notes = [said for said in orca.said()[heard:] if "notification" in said]
        assert not notes, f"with the setting off Orca said {notes!r}"
        print("ok - with 結果を読み上げる off nothing was said after AC, a separator and +")
        app.key("Escape")
    print("speech end to end: all passed")


if __name__ == "__main__":
    main()
