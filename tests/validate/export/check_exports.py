#!/usr/bin/python3
"""Exports slices with qvexport and reads every file back with outside readers.

usage: check_exports.py QVEXPORT QVPIVOT CSV OUTDIR

The workbook (xlrd; msoffcrypto-tool for the encrypted one) and the HTML table
(html5lib) must show, cell for cell, what `qvpivot --print plain` prints for
the same slice, merged and spanned headers expanded; every XML dialect must be
well-formed for xmllint, the DataSet also valid against its own inline schema.
Prints one line per failed check and "N passed, N failed" at the end.
"""
import io
import os
import re
import subprocess
import sys

import html5lib
import msoffcrypto
import xlrd

QVEXPORT, QVPIVOT, CSV, OUTDIR = sys.argv[1:5]
os.makedirs(OUTDIR, exist_ok=True)
passed = failed = 0


def check(ok, what):
    global passed, failed
    if ok:
        passed += 1
    else:
        failed += 1
        print("FAIL:", what)


def run(args):
    p = subprocess.run(args, capture_output=True, text=True)
    if p.returncode != 0:
        raise SystemExit("%s failed: %s" % (os.path.basename(args[0]), p.stderr.strip()))
    return p.stdout


# Layouts: (name, slice flags, visible column levels, visible row levels).
LAYOUTS = [
    ("region_year", ["--rows", "Region,Product", "--cols", "Year", "--measures", "Amount,Price"], 2, 2),
    ("rows_only", ["--rows", "Region", "--measures", "Amount"], 0, 1),
    ("two_col_levels", ["--rows", "Product", "--cols", "Region,Year", "--measures", "Amount:count"], 2, 1),
]


def plain_lines(flags):
    text = run([QVPIVOT, "--csv", CSV] + flags + ["--print", "plain"])
    return [line.split("\t") for line in text.splitlines()]


def number_text(text):
    t = text.replace(",", "")
    try:
        return float(t)
    except ValueError:
        return None


def same(got, want):
    """A sheet or table cell against the plain text of the slice."""
    if isinstance(got, float):
        n = number_text(want)
        return n is not None and abs(n - got) <= 1e-9 * max(1.0, abs(n))
    return (got or "").replace("\xa0", " ").strip() == want.strip()


def compare(grid, plain, xvis, yvis, what, header_rows=None):
    """grid: rows of cell values. Header line L is grid row L+1 from column yvis on; data row r is the
    row after the header_rows (xvis by default) and the caption row."""
    header, data = plain[:xvis], plain[xvis:]
    first = (xvis if header_rows is None else header_rows) + 1
    for level, line in enumerate(header):
        row = grid[level + 1] if level + 1 < len(grid) else []
        for c in range(yvis, len(line)):
            got = row[c] if c < len(row) else None
            check(same(got, line[c]), "%s header %d,%d: %r != %r" % (what, level, c, got, line[c]))
    for r, line in enumerate(data):
        row = grid[first + r] if first + r < len(grid) else []
        for c, want in enumerate(line):
            got = row[c] if c < len(row) else None
            check(same(got, want), "%s cell %d,%d: %r != %r" % (what, r, c, got, want))
    check(len(grid) == first + len(data), "%s: %d rows, expected %d" % (what, len(grid), first + len(data)))


def sheet_grid(data):
    book = xlrd.open_workbook(file_contents=data, formatting_info=True)  # merges need it
    sh = book.sheet_by_index(0)
    grid = [[None] * sh.ncols for _ in range(sh.nrows)]
    for r in range(sh.nrows):
        for c in range(sh.ncols):
            cell = sh.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_NUMBER:
                grid[r][c] = float(cell.value)
            elif cell.ctype == xlrd.XL_CELL_TEXT:
                grid[r][c] = cell.value
    for r0, r1, c0, c1 in sh.merged_cells:
        for r in range(r0, r1):
            for c in range(c0, c1):
                grid[r][c] = grid[r0][c0]
    return grid, sh.name


def html_grid(path):
    doc = html5lib.parse(open(path, "rb").read(), namespaceHTMLElements=False)
    table = doc.find(".//table")
    spans = {}
    grid = []
    for r, tr in enumerate(table.iter("tr")):
        row = []
        c = 0
        cells = list(tr.iter("td"))
        while cells or (r, c) in spans:
            if (r, c) in spans:
                row.append(spans.pop((r, c)))
                c += 1
                continue
            td = cells.pop(0)
            text = "".join(td.itertext())
            cs, rs = int(td.get("colspan", "1")), int(td.get("rowspan", "1"))
            for dc in range(cs):
                row.append(text)
                for dr in range(1, rs):
                    spans[(r + dr, c + dc)] = text
            c += cs
        grid.append(row)
    return grid, doc


def export(flags, fmt, out, *extra):
    path = os.path.join(OUTDIR, out)
    run([QVEXPORT, "--csv", CSV] + flags + ["--format", fmt, "-o", path] + list(extra))
    return path


for name, flags, xvis, yvis in LAYOUTS:
    plain = plain_lines(flags)
    for repeat in ([], ["--repeat-values"]):
        tag = name + ("_repeat" if repeat else "")
        grid, _ = sheet_grid(open(export(flags, "xls", tag + ".xls", *repeat), "rb").read())
        compare(grid, plain, xvis, yvis, tag + ".xls")
        grid, _ = html_grid(export(flags, "html", tag + ".html", *repeat))
        # The table keeps one header row even when the columns have no level.
        compare(grid, plain, xvis, yvis, tag + ".html", max(xvis, 1))

# A password-protected workbook opens with its password only.
flags = LAYOUTS[0][1]
data = open(export(flags, "xls", "protected.xls", "--password", "Clave ñ 1"), "rb").read()
office = msoffcrypto.OfficeFile(io.BytesIO(data))
check(office.is_encrypted(), "protected.xls is not encrypted")
try:
    office.load_key(password="otra")
    office.decrypt(io.BytesIO())
    check(False, "protected.xls opened with a wrong password")
except Exception:
    check(True, "")
office = msoffcrypto.OfficeFile(io.BytesIO(data))
office.load_key(password="Clave ñ 1")
plainbook = io.BytesIO()
office.decrypt(plainbook)
grid, _ = sheet_grid(plainbook.getvalue())
compare(grid, plain_lines(flags), LAYOUTS[0][2], LAYOUTS[0][3], "protected.xls")

# A caption with markup stays text: a title, a sheet name, never a script element.
caption = "Nombre: <script>alert(1)</script> & [Ventas]"
path = export(flags, "html-excel", "caption.html", "--caption", caption)
_, doc = html_grid(path)
check(doc.find(".//script") is None, "caption.html holds a script element")
check(doc.find(".//caption").text == caption, "caption.html caption: %r" % doc.find(".//caption").text)
_, sheet = sheet_grid(open(export(flags, "xls", "caption.xls", "--caption", caption), "rb").read())
check(re.search(r"[:\\/?*\[\]]", sheet) is None and len(sheet) <= 31, "sheet name %r" % sheet)

# Every XML dialect is well-formed; the DataSet also holds to its inline schema.
for fmt in ("xml-rowset", "xml-dataset", "xml-datapacket", "xmla", "xml-rowset-raw"):
    path = export(flags, fmt, fmt + ".xml", "--caption", caption)
    p = subprocess.run(["xmllint", "--noout", path], capture_output=True, text=True)
    check(p.returncode == 0, "%s: %s" % (fmt, p.stderr.strip()))
text = open(os.path.join(OUTDIR, "xml-dataset.xml"), encoding="utf-8").read()
schema = re.search(r"<xs:schema.*?</xs:schema>", text, re.S).group(0)
instance = text.replace(schema, "")
schema_path = os.path.join(OUTDIR, "dataset.xsd")
instance_path = os.path.join(OUTDIR, "dataset-records.xml")
open(schema_path, "w", encoding="utf-8").write(schema)
open(instance_path, "w", encoding="utf-8").write(instance)
p = subprocess.run(["xmllint", "--noout", "--schema", schema_path, instance_path], capture_output=True, text=True)
check(p.returncode == 0, "dataset schema: %s" % p.stderr.strip()[-500:])

print("%d passed, %d failed" % (passed, failed))
sys.exit(1 if failed else 0)
