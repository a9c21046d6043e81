#!/usr/bin/env python3
"""Packs the PNG icons of data/icons into data/windows/movrelta.ico, the Windows
programs' icon resource: the 100 x 100 image first, then the sizes title
bars, taskbars and Explorer ask for. PNG entries, as Windows reads them.

Usage: make_ico.py [OUT.ico]
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ICONS = os.path.join(HERE, "..", "data", "icons")
SIZES = (100, 16, 20, 24, 32, 40, 48, 64, 128, 256)


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise ValueError("not a PNG")
    width, height, depth, colour = struct.unpack(">IIBB", data[16:26])
    if colour != 6 or depth != 8:
        raise ValueError("not 32-bit RGBA")
    return width, height


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "data", "windows", "movrelta.ico")
    images = []
    for size in SIZES:
        path = os.path.join(ICONS, f"movrelta-{size}.png")
        if not os.path.exists(path):
            continue
        with open(path, "rb") as f:
            data = f.read()
        if png_size(data) != (size, size):
            raise SystemExit(f"{path}: not {size} x {size}")
        images.append((size, data))
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries = b""
    for size, data in images:
        side = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(out, "wb") as f:
        f.write(header + entries + b"".join(data for _, data in images))


if __name__ == "__main__":
    main()
