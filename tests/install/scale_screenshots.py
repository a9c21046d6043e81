#!/usr/bin/env python3
"""Screenshots of the movrelta window at scale factors 1 and 2.

Each run starts its own Xvfb, whose frame buffer is a file that is read
directly, so no screenshot tool is needed. The checks:

- at scale 2 the window is exactly twice as wide and high as at scale 1;
- at scale 1 its client area is 413 x 196 pixels;
- the long edges of the scale-2 picture, halved, lie where those of the
  scale-1 picture lie, so every control kept its place;
- the scale-2 picture is drawn at the full resolution, not pixel-doubled from
  a scale-1 rendering, so text and icon stay crisp;
- the window offers an icon large enough for a scale-2 title bar and taskbar;
- its WM_CLASS is the StartupWMClass of the desktop entry, so that the
  desktop links the window to its menu entry and icon.

The two screenshots are written as PNG files for a person to look at.

usage: scale_screenshots.py MOVRELTA DESKTOP_FILE OUTDIR
"""

import os
import re
import struct
import subprocess
import sys
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xsession import XSession  # noqa: E402

CLIENT_SIZE = (413, 196)
SCREEN = "1280x1024x24"
# The layout is compared through the long straight edges of both pictures
# (frames of buttons, displays and the rounding group), the scale-2 edges
# halved. Glyphs are rendered anew at each size and differ pixel by pixel, so
# edges match when they lie within one pixel of each other, and strokes of
# glyphs are too short to count as edges. As measured, the window matches
# fully; one column of buttons moved by 2 pixels drops it below 98%.
EDGE_CONTRAST = 40
EDGE_MIN_RUN = 16
MIN_EDGE_MATCH = 0.99
# Share of pixels where the scale-2 picture differs from the scale-1 picture
# blown up by pixel doubling. A pixel-doubled window has next to none.
MIN_DETAIL_SHARE = 0.01
MIN_ICON_SIZE = 64


class Failure(Exception):
    pass


class Image:
    def __init__(self, width, height, rgb):
        self.width = width
        self.height = height
        self.rgb = rgb  # bytes, 3 per pixel, row by row

    def crop(self, x, y, width, height):
        if x < 0 or y < 0 or x + width > self.width or y + height > self.height:
            raise Failure(f"window {width}x{height}+{x}+{y} is not inside the screen")
        rows = [
            self.rgb[((y + row) * self.width + x) * 3:((y + row) * self.width + x + width) * 3]
            for row in range(height)
        ]
        return Image(width, height, b"".join(rows))

    def save_png(self, path):
        raw = b"".join(
            b"\0" + self.rgb[row * self.width * 3:(row + 1) * self.width * 3]
            for row in range(self.height))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n")
            out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)))
            out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
            out.write(chunk(b"IEND", b""))


def read_xwd(path):
    """The screen from an XWD file as Xvfb writes it (ZPixmap, 24 or 32 bpp)."""
    with open(path, "rb") as f:
        data = f.read()
    fields = struct.unpack(">25I", data[:100])
    (header_size, _version, pixmap_format, _depth, width, height, _xoffset, byte_order,
     _unit, _bit_order, _pad, bits_per_pixel, bytes_per_line, _visual, red_mask, green_mask,
     blue_mask, _bits_per_rgb, _entries, ncolors) = fields[:20]
    if pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise Failure(f"unexpected XWD format {pixmap_format}, {bits_per_pixel} bpp")
    offset = header_size + ncolors * 12
    step = bits_per_pixel // 8
    order = "little" if byte_order == 0 else "big"

    def shift(mask):
        return (mask & -mask).bit_length() - 1

    shifts = [shift(m) for m in (red_mask, green_mask, blue_mask)]
    if (red_mask, green_mask, blue_mask) == (0xFF0000, 0xFF00, 0xFF) and order == "little" and step == 4:
        # The usual case, done fast: BGRX in memory.
        out = bytearray(width * height * 3)
        for row in range(height):
            line = data[offset + row * bytes_per_line:offset + row * bytes_per_line + width * 4]
            out[row * width * 3:(row + 1) * width * 3 - 2:3] = line[2::4]
            out[row * width * 3 + 1:(row + 1) * width * 3 - 1:3] = line[1::4]
            out[row * width * 3 + 2:(row + 1) * width * 3:3] = line[0::4]
        return Image(width, height, bytes(out))
    out = bytearray()
    for row in range(height):
        base = offset + row * bytes_per_line
        for col in range(width):
            pixel = int.from_bytes(data[base + col * step:base + (col + 1) * step], order)
            out += bytes((pixel >> s) & 0xFF for s in shifts)
    return Image(width, height, bytes(out))


def run(args, env, timeout=20):
    return subprocess.run(args, env=env, check=True, capture_output=True, text=True,
                          timeout=timeout).stdout


def window_env(session, scale):
    env = {k: v for k, v in session.env.items() if not k.startswith("QT_")}
    env.update(QT_QPA_PLATFORM="xcb", QT_SCALE_FACTOR=str(scale))
    return env


def icon_sizes(wid, env):
    """Sizes offered in _NET_WM_ICON: width, height, then width*height pixels each."""
    # The format is given, or xprop draws the icons as text pictures.
    text = run(["xprop", "-id", wid, "-notype", "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON"], env)
    if "=" not in text:
        return []
    numbers = [int(n) for n in re.findall(r"\d+", text.split("=", 1)[1])]
    sizes = []
    i = 0
    while i + 1 < len(numbers):
        width, height = numbers[i], numbers[i + 1]
        sizes.append((width, height))
        i += 2 + width * height
    return sizes


def shoot(movrelta, scale):
    """Window geometry, WM_CLASS, icon sizes and picture at one scale factor."""
    with XSession(screen=SCREEN, xvfb_args=("-dpi", "96", "-nocursor"), dbus=False,
                  atspi=False, framebuffer=True) as session:
        env = window_env(session, scale)
        window = session.spawn([movrelta], env=env, stderr=subprocess.PIPE)
        try:
            wid = run(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                       str(window.pid)], env).split()[0]
        except subprocess.TimeoutExpired:
            raise Failure(f"no window appeared at scale {scale}")
        info = run(["xwininfo", "-id", wid], env)

        def field(name):
            return int(re.search(name + r":\s+(-?\d+)", info).group(1))

        x, y = field("Absolute upper-left X"), field("Absolute upper-left Y")
        width, height = field("Width"), field("Height")
        wm_class = re.findall(r'"([^"]*)"', run(["xprop", "-id", wid, "WM_CLASS"], env))

        # The window sets its icon once its first picture is on the screen:
        # from then on the picture is waited for until it holds still.
        deadline = time.monotonic() + 15
        while not icon_sizes(wid, env):
            if window.poll() is not None or time.monotonic() > deadline:
                raise Failure(f"the window at scale {scale} set no icon")
            time.sleep(0.05)
        previous = None
        while True:
            picture = read_xwd(session.framebuffer).crop(x, y, width, height)
            if picture.rgb == previous:
                break
            if time.monotonic() > deadline:
                raise Failure(f"the window at scale {scale} never stopped changing")
            previous = picture.rgb
            time.sleep(0.3)
        icons = icon_sizes(wid, env)
        if window.poll() is not None:
            raise Failure(f"movrelta ended early: {window.stderr.read().decode()}")
        return (width, height), wm_class, icons, picture


def long_edges(image, step):
    """Points (at 1/STEP scale) on edges of at least EDGE_MIN_RUN * STEP pixels."""
    rgb, width, height = image.rgb, image.width, image.height
    grey = [(rgb[i] * 30 + rgb[i + 1] * 59 + rgb[i + 2] * 11) // 100
            for i in range(0, len(rgb), 3)]
    min_run = EDGE_MIN_RUN * step
    points = set()

    def scan(lines, length, at):
        # at(line, i) -> (pixel index, neighbour index, x, y)
        for line in range(lines):
            run = []
            for i in range(length + 1):
                if i < length:
                    here, there, x, y = at(line, i)
                    if abs(grey[here] - grey[there]) > EDGE_CONTRAST:
                        run.append((x // step, y // step))
                        continue
                if len(run) >= min_run:
                    points.update(run)
                run = []

    scan(height - 1, width, lambda y, x: (y * width + x, (y + 1) * width + x, x, y))
    scan(width - 1, height, lambda x, y: (y * width + x, y * width + x + 1, x, y))
    return points


def edge_match(one, two):
    """Share of ONE's points that have a point of TWO within one pixel."""
    if not one:
        return 0.0
    near = [(dx, dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)]
    return sum(1 for x, y in one if any((x + dx, y + dy) in two for dx, dy in near)) / len(one)


def detail_share(small, large):
    """Share of pixels of LARGE that differ from SMALL doubled pixel by pixel."""
    differing = 0
    for row in range(large.height):
        for col in range(large.width):
            s = ((row // 2) * small.width + col // 2) * 3
            l = (row * large.width + col) * 3
            if small.rgb[s:s + 3] != large.rgb[l:l + 3]:
                differing += 1
    return differing / (large.width * large.height)


def desktop_wm_class(path):
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("StartupWMClass="):
                return line.strip().split("=", 1)[1]
    raise Failure(f"{path} has no StartupWMClass")


def main():
    movrelta, desktop_file, outdir = sys.argv[1:4]
    os.makedirs(outdir, exist_ok=True)
    size1, wm_class, _, picture1 = shoot(movrelta, 1)
    size2, _, icons, picture2 = shoot(movrelta, 2)
    picture1.save_png(os.path.join(outdir, "movrelta-scale1.png"))
    picture2.save_png(os.path.join(outdir, "movrelta-scale2.png"))
    print(f"scale 1: {size1[0]}x{size1[1]}, scale 2: {size2[0]}x{size2[1]}")
    print(f"WM_CLASS {wm_class}, icon sizes {icons}")

    failures = []
    if size1 != CLIENT_SIZE:
        failures.append(f"the window is {size1[0]}x{size1[1]} at scale 1, expected "
                        f"{CLIENT_SIZE[0]}x{CLIENT_SIZE[1]}")
    if size2 != (2 * size1[0], 2 * size1[1]):
        failures.append(f"the window is {size2[0]}x{size2[1]} at scale 2, expected "
                        f"{2 * size1[0]}x{2 * size1[1]}")
    else:
        edges1, edges2 = long_edges(picture1, 1), long_edges(picture2, 2)
        match = min(edge_match(edges1, edges2), edge_match(edges2, edges1))
        print(f"edges of scale 1 and scale 2 matching: {match:.4f}")
        if match < MIN_EDGE_MATCH:
            failures.append(f"only {match:.1%} of the edges at scale 1 and 2 match: "
                            f"the layout changed")
        share = detail_share(picture1, picture2)
        print(f"share of pixels not explained by pixel doubling: {share:.3f}")
        if share < MIN_DETAIL_SHARE:
            failures.append("the scale-2 window is the scale-1 window pixel-doubled: not crisp")
    largest = max((min(w, h) for w, h in icons), default=0)
    if largest < MIN_ICON_SIZE:
        failures.append(f"the largest window icon is {largest} pixels; a scale-2 desktop "
                        f"needs at least {MIN_ICON_SIZE}")
    expected_class = desktop_wm_class(desktop_file)
    if expected_class not in wm_class:
        failures.append(f"WM_CLASS {wm_class} does not hold the desktop entry's "
                        f"StartupWMClass '{expected_class}'")

    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Failure as failure:
        print("FAIL:", failure, file=sys.stderr)
        sys.exit(1)
