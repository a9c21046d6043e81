#!/usr/bin/env python3
"""Puts the page together as one file: assemble.py TERSER TEMPLATE CSS
FONT-URL LICENCE SCRIPT... OUTPUT. The scripts run in one inline <script>,
made small by TERSER (their names shortened inside one function, so that
the page puts no name of its own on the window), the style
is one inline <style>; the Content-Security-Policy allows exactly those two
by their hashes, the embedded font as a data URL and the compiling of the
embedded WebAssembly, and nothing to be fetched."""
import base64
import hashlib
import os
import subprocess
import sys


def digest(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode() + "'"


def minify(terser, script):
    # Debian's terser finds its modules under /usr/share/nodejs, also with
    # a node installed elsewhere.
    env = dict(os.environ)
    env["NODE_PATH"] = os.pathsep.join(filter(None, [env.get("NODE_PATH"), "/usr/share/nodejs"]))
    done = subprocess.run([terser, "--compress", "--mangle", "--toplevel"],
                          input="(() => {\n" + script + "\n})();\n", capture_output=True,
                          text=True, encoding="utf-8", env=env, check=False)
    if done.returncode != 0 or not done.stdout.strip():
        sys.exit("assemble.py: terser failed: " + done.stderr)
    return done.stdout


def main():
    terser, template, css, font, licence, *scripts, output = sys.argv[1:]
    read = lambda path: open(path, encoding="utf-8").read()
    style = read(css).replace("@FONT@", read(font).strip())
    script = minify(terser, "\n".join(read(path) for path in scripts))
    if "</script" in script.lower() or "</style" in style.lower():
        sys.exit("assemble.py: a script or the style would end its element early")
    # The licence as a comment: it must not end the comment early.
    notice = read(licence)
    while "--" in notice:
        notice = notice.replace("--", "- -")
    csp = "; ".join([
        "default-src 'none'",
        "script-src " + digest(script) + " 'wasm-unsafe-eval'",
        "style-src " + digest(style),
        "font-src data:",
        "base-uri 'none'",
        "form-action 'none'",
    ])
    page = read(template)
    for key, value in (("@CSP@", csp), ("@LICENCE@", "\n" + notice + "\n")):
        page = page.replace(key, value)
    # The style and the script last: their text is not searched for keys.
    head, rest = page.split("@STYLE@")
    middle, tail = rest.split("@SCRIPT@")
    with open(output, "w", encoding="utf-8", newline="\n") as out:
        out.write(head + style + middle + script + tail)


if __name__ == "__main__":
    main()
