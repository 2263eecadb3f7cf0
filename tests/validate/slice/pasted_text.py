#!/usr/bin/python3
"""The grid's plain text read as a spreadsheet reads pasted text.

Usage:
  pasted_text.py csv                      prints the typed CSV of the noted sales
  pasted_text.py check LAYOUT ENCODING    reads the text (bytes in ENCODING) from standard
                                          input and prints every row that differs
  pasted_text.py qvpivot QVPIVOT WORKDIR  checks `qvpivot --print plain` in every layout
  pasted_text.py read ENCODING            reads the text (bytes in ENCODING) from standard
                                          input and prints its rows as a JSON list of lists;
                                          fails when LibreOffice reads other rows

The noted sales have notes and client names with CR LF, LF, CR, tabs and quotes, some after
blanks. Two readers stand in for the spreadsheet: Python's csv module with the excel-tab
dialect, and LibreOffice's tab-separated import (soffice, headless, every column as text,
saved as a workbook that openpyxl reads). Each row they read must be the grid row of the
layout, cell by cell; LibreOffice holds every line break of a cell as LF. LAYOUT "rows" has
the clients on the rows and the measures (Importe sum, Nota max) on the columns; "cols" the
other way round.
"""

import csv
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile

import openpyxl

sys.dont_write_bytecode = True  # no __pycache__ beside the scripts
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from libreoffice import convert  # noqa: E402

# (Cliente, Importe, Nota), in the order the rows sort.
SALES = [
    ('  "y" z', "100", ' "x'),            # a quote after blanks opens client and note
    (' "x', "110", '  "y" z'),
    ("Ana", "10", "llamar\r\nel lunes"),   # CR LF
    ("Beto", "20", "línea\nsiguiente"),    # LF
    ("Carla", "30", "viejo\rMac"),         # CR, and the greatest note
    ("Dora", "40", "con\ttab"),            # tab
    ("Eva", "50", '"urgente" hoy'),        # opens with a quote
    ("Fito", "60", '5" tubo'),             # a quote inside
    ("Gil\tPérez", "70", "nota"),          # a client with a tab
    ("Hugo\r\nJr", "80", '"'),             # a client with CR LF; a lone quote
    ("Iván", "90", ""),                    # no note
]
GRAND_TOTAL = ("Grand total", "660.00", "viejo\rMac")

LAYOUTS = {
    "rows": ["--rows", "Cliente", "--measures-at", "cols"],
    "cols": ["--cols", "Cliente", "--measures-at", "rows"],
}


def typed_csv():
    out = io.StringIO(newline="")
    writer = csv.writer(out, lineterminator="\r\n")
    writer.writerow(["Cliente:string", "Importe:float", "Nota:string"])
    writer.writerows(SALES)
    return out.getvalue()


def expected_rows(layout):
    rows = [["", "Importe", "Nota"], list(GRAND_TOTAL)]
    rows += [[client, "%d.00" % int(amount), note] for client, amount, note in SALES]
    if layout == "cols":
        rows = [list(column) for column in zip(*rows)]
    return rows


def read_as_pasted(text):
    return list(csv.reader(io.StringIO(text, newline=""), dialect="excel-tab"))


def read_in_libreoffice(text):
    """The rows LibreOffice's tab-separated import reads from the text, every column as text
    (so "10.00" stays as written), trailing empty cells left off."""
    work = tempfile.mkdtemp(prefix="pasted-libreoffice-")
    try:
        source = os.path.join(work, "pasted.csv")
        with open(source, "w", encoding="utf-8", newline="") as f:
            f.write(text)
        # Tab-separated, double quotes, UTF-8, from line 1, columns 1..64 as text (format 2).
        columns = "/".join("%d/2" % c for c in range(1, 65))
        options = "9,34,76,1,%s,1033,false,false" % columns
        failure = convert(os.path.join(work, "profile"), "Text - txt - csv (StarCalc):" + options, "xlsx", work,
                          [source])
        book = os.path.join(work, "pasted.xlsx")
        if failure or not os.path.exists(book):
            raise SystemExit("LibreOffice did not read the text: %s" % failure)
        rows = [["" if v is None else v for v in row]
                for row in openpyxl.load_workbook(book).active.iter_rows(values_only=True)]
        return [trimmed(row) for row in rows]
    finally:
        shutil.rmtree(work, ignore_errors=True)


def trimmed(row):
    while row and row[-1] == "":
        row = row[:-1]
    return row


def as_libreoffice_holds(rows):
    """Rows as a LibreOffice cell holds them: each line break LF, trailing empty cells off."""
    return [trimmed([c.replace("\r\n", "\n").replace("\r", "\n") for c in row]) for row in rows]


def rows_that_differ(reader, got, want):
    found = ["%s row %d: read %r, the grid shows %r" % (reader, i, g, w)
             for i, (g, w) in enumerate(zip(got, want)) if g != w]
    if len(got) != len(want):
        found.append("%s: %d rows read, the grid shows %d" % (reader, len(got), len(want)))
    return found


def differences(layout, text):
    want = expected_rows(layout)
    return (rows_that_differ("csv", read_as_pasted(text), want) +
            rows_that_differ("LibreOffice", read_in_libreoffice(text), as_libreoffice_holds(want)))


def check_qvpivot(qvpivot, workdir):
    os.makedirs(workdir, exist_ok=True)
    csv_path = os.path.join(workdir, "noted_sales.csv")
    with open(csv_path, "w", encoding="utf-8", newline="") as f:
        f.write(typed_csv())
    found = []
    for layout, flags in LAYOUTS.items():
        cmd = [qvpivot, "--csv", csv_path, *flags, "--measures", "Importe:sum,Nota:max", "--print", "plain"]
        res = subprocess.run(cmd, capture_output=True)
        if res.returncode != 0 or res.stderr:
            raise SystemExit("qvpivot failed (%d): %s\n%s" % (res.returncode, " ".join(cmd), res.stderr))
        found += ["%s: %s" % (layout, d) for d in differences(layout, res.stdout.decode("utf-8"))]
    return found


def main():
    command = sys.argv[1] if len(sys.argv) > 1 else ""
    if command == "csv":
        sys.stdout.buffer.write(typed_csv().encode("utf-8"))
        return
    if command == "check":
        found = differences(sys.argv[2], sys.stdin.buffer.read().decode(sys.argv[3]))
    elif command == "read":
        text = sys.stdin.buffer.read().decode(sys.argv[2])
        rows = read_as_pasted(text)
        found = rows_that_differ("LibreOffice", read_in_libreoffice(text), as_libreoffice_holds(rows))
        if found:
            raise SystemExit("LibreOffice reads other rows than csv:\n" + "\n".join(found))
        sys.stdout.write(json.dumps(rows))
        return
    elif command == "qvpivot":
        found = check_qvpivot(sys.argv[2], sys.argv[3])
    else:
        raise SystemExit(__doc__)
    for d in found:
        print(d)
    if found:
        sys.exit(1)


if __name__ == "__main__":
    main()
