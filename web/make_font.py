#!/usr/bin/env python3
"""Cuts the displays' font down to the characters the displays and the unit
field show and writes it as a data URL: make_font.py FONT OUTPUT."""
import base64
import io
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

# Printable ASCII (the unit field may hold any pasted text) and the three
# unit characters of the display texts.
CHARACTERS = "".join(chr(c) for c in range(0x20, 0x7F)) + "日時分"


def main():
    source, output = sys.argv[1], sys.argv[2]
    font = TTFont(source)
    options = subset.Options()
    options.hinting = False
    options.layout_features = []
    options.name_IDs = [0, 1, 2, 3, 4, 5, 6, 13, 14]
    options.notdef_outline = True
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=CHARACTERS)
    subsetter.subset(font)
    # A derived font may not carry the original's name.
    names = font["name"]
    for record in list(names.names):
        if record.nameID in (1, 3, 4, 16, 17):
            record.string = "Movrelta Gothic"
        elif record.nameID == 6:
            record.string = "MovreltaGothic"
    data = io.BytesIO()
    font.save(data)
    encoded = base64.b64encode(data.getvalue()).decode("ascii")
    with open(output, "w", encoding="ascii") as out:
        out.write("data:font/ttf;base64," + encoded)


if __name__ == "__main__":
    main()
