#!/usr/bin/env python3
"""Opens the tape CSV the window exports in LibreOffice Calc, converted
headless to a flat OpenDocument spreadsheet, and checks every cell: a text
written reads back as that text, a number as that number, and no cell is a
formula or an error. Run once as a user opens the file (UTF-8, comma) and
once with "detect special numbers" on.

Usage: tape_spreadsheet.py PATH/TO/tape_csv_sample
Exits 77 (skipped) when LibreOffice is not installed.
"""

import csv
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

NS = {
    "table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
}
NUMBER_COLUMNS = {"entry_minutes", "rounded_minutes", "unit", "result_minutes", "result_hours"}
NUMBER = re.compile(r"-?[0-9]+(\.[0-9]+)?")


def attr(element, prefix, name):
    return element.get("{%s}%s" % (NS[prefix], name))


def cells(fods):
    """The first sheet's cells, row by row: (value type, value, text, formula)."""
    sheet = ET.parse(fods).getroot().find(".//table:table", NS)
    rows = []
    for row in sheet.iter("{%s}table-row" % NS["table"]):
        line = []
        for cell in row.findall("table:table-cell", NS):
            text = "\n".join("".join(p.itertext()) for p in cell.findall("text:p", NS))
            entry = (attr(cell, "office", "value-type"), attr(cell, "office", "value"), text,
                     attr(cell, "table", "formula"))
            line.extend([entry] * int(attr(cell, "table", "number-columns-repeated") or 1))
        rows.append(line)
    return rows


def check(written, read, label):
    header = written[0]
    failures = []
    for r, row in enumerate(written):
        for c, text in enumerate(row):
            kind, value, shown, formula = read[r][c] if c < len(read[r]) else (None, None, "", None)
            where = f"{label}: row {r + 1}, {header[c]}: {text!r} read as {kind} {value!r} {shown!r}"
            if formula is not None or shown.startswith(("#", "Err:")):
                failures.append(where + f" (formula {formula!r})")
            elif r > 0 and header[c] in NUMBER_COLUMNS:
                if not NUMBER.fullmatch(text):
                    failures.append(where + " (not a plain number in the file)")
                elif kind != "float" or float(value) != float(text):
                    failures.append(where)
            elif text == "":
                if kind is not None:
                    failures.append(where)
            elif kind != "string" or shown != text:
                failures.append(where)
            if text[:1] in ("=", "+", "@") or (text[:1] == "-" and header[c] not in NUMBER_COLUMNS):
                failures.append(where + " (starts like a formula)")
    return failures


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    office = shutil.which("libreoffice") or shutil.which("soffice")
    if office is None:
        print("skipped: LibreOffice is not installed (libreoffice-calc-nogui)")
        return 77
    with tempfile.TemporaryDirectory(prefix="movrelta-calc-") as work:
        path = os.path.join(work, "tape.csv")
        subprocess.run([sys.argv[1], path], check=True)
        with open(path, encoding="utf-8-sig", newline="") as f:
            written = list(csv.reader(f))
        assert len(written) > 1 and all(len(row) == len(written[0]) for row in written), written
        failures = []
        # UTF-8, comma, double quote, from line 1; then the same with special numbers detected.
        for label, options in (("as opened", "44,34,76,1"),
                               ("special numbers", "44,34,76,1,,0,false,true")):
            out = os.path.join(work, label.replace(" ", "-"))
            # A private profile and HOME: the user's own LibreOffice plays no part.
            env = dict(os.environ, HOME=work)
            subprocess.run([office, "-env:UserInstallation=file://" + os.path.join(work, "profile"),
                            "--headless", "--infilter=CSV:" + options, "--convert-to", "fods",
                            "--outdir", out, path],
                           check=True, env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=150)
            failures += check(written, cells(os.path.join(out, "tape.fods")), label)
    for failure in failures:
        print("FAIL", failure)
    if failures:
        return 1
    print(f"ok - {len(written) - 1} rows of {len(written[0])} cells read back as written")
    return 0


if __name__ == "__main__":
    sys.exit(main())
