#!/usr/bin/python3
"""Exports slices with qvexport and reads every file back with outside readers.

usage: check_exports.py QVEXPORT QVPIVOT CSV OUTDIR DATED_CSV STRESS_CSV WHOLE_CSV

The workbook (xlrd; msoffcrypto-tool for the encrypted one) and the HTML table
(html5lib) must show, cell for cell, what `qvpivot --print plain` prints for
the same slice, merged and spanned headers expanded, and the XML for Analysis
dataset its values, for every shape of the table (grid and tree-like axes, the
measures first, in the middle and last, a folded level); every XML dialect must be
well-formed for xmllint, the DataSet valid against its own inline schema and
the XML for Analysis dataset against the schema it embeds (xmllint and xmlschema).
The raw records of DATED_CSV keep their types: dates with their times in the
field's date format, empty cells for nulls, date parts as the grid shows them,
no control character in the HTML. The records of STRESS_CSV (a time stamp, a
null date, 0.000001 as a decimal, a tab in a text, Booleans, 1899-12-30 00:00)
give a DataSet valid against its inline schema, which types each column (a time
stamp xs:dateTime), date parts as their own numbers, tabs that XML parsers read
back, Boolean cells and a workbook whose emoji caption xlrd opens.
The values of WHOLE_CSV come back as they went in: date-times before March 1900
(no date number of a sheet holds them) from the workbook, the day of 1899-12-30
from the Rowset and the DataPacket (whose 64-bit column is "i8"), 16-digit
integers and totals from the HTML for spreadsheets, read by html5lib and by
LibreOffice (libreoffice-calc-nogui). Texts that read as formulas or numbers ("=1+1",
"+5") stay texts in both HTML dialects, of the pivot and of the records, as LibreOffice
opens them (openpyxl reads what it saves).
Prints one line per failed check and "N passed, N failed" at the end.
"""
import csv
import datetime
import io
import os
import re
import subprocess
import sys

import xml.etree.ElementTree as ElementTree

import html5lib
import msoffcrypto
import openpyxl
import xlrd
import xmlschema

sys.dont_write_bytecode = True  # no __pycache__ beside the scripts
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from libreoffice import convert  # noqa: E402
from tally import check, finish  # noqa: E402

QVEXPORT, QVPIVOT, CSV, OUTDIR, DATED_CSV, STRESS_CSV, WHOLE_CSV = sys.argv[1:8]
os.makedirs(OUTDIR, exist_ok=True)


def run(args):
    p = subprocess.run(args, capture_output=True, text=True)
    if p.returncode != 0:
        raise SystemExit("%s failed: %s" % (os.path.basename(args[0]), p.stderr.strip()))
    return p.stdout


# Layouts: (name, slice flags, visible column levels, visible row levels). The measures sit on
# the columns: on the filter page the grid, and so the exports, show no values.
LAYOUTS = [
    ("region_year", ["--rows", "Region,Product", "--cols", "Year", "--measures", "Amount,Price", "--measures-at", "cols"],
     2, 2),
    ("rows_only", ["--rows", "Region", "--measures", "Amount", "--measures-at", "cols"], 1, 1),
    ("two_col_levels", ["--rows", "Product", "--cols", "Region,Year", "--measures", "Amount:count", "--measures-at", "cols"],
     3, 1),
]


def plain_lines(flags):
    text = run([QVPIVOT, "--csv", CSV] + flags + ["--print", "plain"])
    return [line.split("\t") for line in text.splitlines()]


def number_text(text):
    """A number as the plain text shows it, thousands separators and currency sign aside."""
    t = text.replace(",", "").replace("$", "")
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


def tree_layout(name, flags, trees, measures_at=None, folded=None):
    """A layout file of the slice with the named axes tree-like (X comes before Y in the file),
    the measures at the given position of their axis and the named field folded."""
    path = os.path.join(OUTDIR, name + ".mds")
    run([QVPIVOT, "--csv", CSV] + flags + ["--print", "plain", "--save-layout", path])
    text = open(path, encoding="utf-8").read()
    found = [m.start() for m in re.finditer(r'AxisType="at_Standard"', text)]
    check(len(found) == 2, "%s.mds: %d axis types" % (name, len(found)))
    for axis, at in zip(("cols", "rows"), found):
        if axis in trees:
            text = text[:at] + 'AxisType="at_Tree"    ' + text[at + len('AxisType="at_Standard"'):]
    if measures_at is not None:
        text, n = re.subn(r'(<measure_fields [^>]*Position=")\d+"', r'\g<1>%d"' % measures_at, text)
        check(n == 1, "%s.mds: %d measure positions" % (name, n))
    if folded is not None:
        field = '<field name="%s" caption="%s" Width=' % (folded, folded)
        at = text.index(field)
        end = text.index("/>", at)
        check(text.count('Collapsed="0"', at, end) == 1, "%s.mds: no fold mark for %s" % (name, folded))
        text = text[:at] + text[at:end].replace('Collapsed="0"', 'Collapsed="1"') + text[end:]
    open(path, "w", encoding="utf-8").write(text)
    return path


def check_captions(grid, xvis, yvis, row_captions, col_captions, what):
    """The row headers' captions in the row above the body; the column axis's in the first row,
    after the corner (LibreOffice puts the table's caption into the first cell, on a line before)."""
    def text(cell):
        return str(cell).split("\n")[-1].strip()
    h = max(xvis, 1)
    if row_captions:
        got = [text(c) for c in grid[h][:len(row_captions)]] if h < len(grid) else None
        check(got == row_captions, "%s row captions: %r != %r" % (what, got, row_captions))
    if col_captions is not None:
        got = [text(c) for c in grid[0][yvis:yvis + len(col_captions)]] if grid else None
        check(got == col_captions, "%s column captions: %r != %r" % (what, got, col_captions))


MDDATASET = "{urn:schemas-microsoft-com:xml-analysis:mddataset}"


def check_xmla_cells(path, plain, xvis, yvis, what):
    """The formatted values of an XML for Analysis dataset, by cell ordinal (the columns first),
    against the plain text's body; an empty cell of the plain text is no cell."""
    cells = {int(c.get("CellOrdinal")): c.findtext(MDDATASET + "FmtValue") or ""
             for c in ElementTree.parse(path).getroot().iter(MDDATASET + "Cell")}
    body = plain[xvis:]
    cols = len(body[0]) - yvis if body else 0
    for r, line in enumerate(body):
        for c in range(cols):
            got, want = cells.pop(r * cols + c, ""), line[yvis + c]
            check(got.strip() == want.strip(), "%s cell %d,%d: %r != %r" % (what, r, c, got, want))
    check(not cells, "%s: cells beyond the body %r" % (what, sorted(cells)[:5]))


def decrypted(data, password):
    office = msoffcrypto.OfficeFile(io.BytesIO(data))
    office.load_key(password=password)
    out = io.BytesIO()
    office.decrypt(out)
    return out.getvalue()


# Every shape of the pivot goes through the workbook (plain and with a password), the HTML table
# and the XML for Analysis dataset, with and without repeated headers, and must read back as
# `qvpivot --print plain` shows it: every heading in its own cell, every value under them.
# Tree-like axes show their members in one header column (row axis) or row (column axis)
# and the measures they hold in one more, wherever the measures stand among the levels and
# whichever level is folded; the headers are as wide as the body, so that every value stands
# under its own headings. Without row fields the table has no corner, and the measures'
# caption stands over the first value.
# (name, slice flags, tree axes, measures' position on their axis or None, folded field or None,
# header lines and places of the plain text, captions of the row headers' columns or None,
# caption row of the column axis or None)
TREE_ROWS = ["--rows", "Region,Product", "--cols", "Year", "--measures", "Amount,Price:max", "--measures-at", "rows"]
TREE_COLS = ["--rows", "Product", "--cols", "Region,Year", "--measures", "Amount,Price:max", "--measures-at", "cols"]
SHAPES = [(name, flags, "", None, None, xvis, yvis, None, None) for name, flags, xvis, yvis in LAYOUTS] + [
    ("tree_rows", ["--rows", "Region,Product", "--measures", "Amount,Price:max", "--measures-at", "cols"], "rows",
     None, None, 1, 1, ["Region / Product"], None),
    ("tree_rows_measures", TREE_ROWS, "rows", None, None, 1, 2, ["Region / Product", "Resúmenes"], None),
    ("tree_rows_measures_first", TREE_ROWS, "rows", 0, None, 1, 2, ["Region / Product", "Resúmenes"], None),
    ("tree_rows_measures_middle", TREE_ROWS, "rows", 1, None, 1, 2, ["Region / Product", "Resúmenes"], None),
    ("tree_rows_folded", TREE_ROWS, "rows", None, "Region", 1, 2, ["Region", "Resúmenes"], None),
    ("tree_cols", TREE_COLS, "cols", None, None, 2, 1, ["Product"], ["Region / Year", "Resúmenes"]),
    ("tree_cols_measures_first", TREE_COLS, "cols", 0, None, 2, 1, ["Product"], ["Region / Year", "Resúmenes"]),
    ("tree_cols_measures_middle", TREE_COLS, "cols", 1, None, 2, 1, ["Product"], ["Region / Year", "Resúmenes"]),
    ("tree_cols_folded", TREE_COLS, "cols", None, "Region", 2, 1, ["Product"], ["Region", "Resúmenes"]),
    ("tree_both_folded", TREE_ROWS, "rows cols", 0, "Region", 1, 2, ["Region", "Resúmenes"], ["Year"]),
    ("grid_rows_folded", TREE_ROWS, "", 0, "Region", 1, 2, ["Resúmenes", "Region"], ["Year"]),
    ("no_row_fields", ["--measures", "Amount,Price:max", "--measures-at", "cols"], "", None, None, 1, 0, [],
     ["Resúmenes"]),
]

tree_html = []
for name, flags, trees, measures_at, folded, xvis, yvis, row_captions, col_captions in SHAPES:
    laid_out = trees or measures_at is not None or folded is not None
    layout = ["--layout", tree_layout(name, flags, trees, measures_at, folded)] if laid_out else flags
    plain = [line.split("\t") for line in run([QVPIVOT, "--csv", CSV] + layout + ["--print", "plain"]).splitlines()]
    check(all(len(line) == len(plain[-1]) for line in plain), "%s plain text is ragged: %r" % (name, plain))
    for repeat in ([], ["--repeat-values"]):
        tag = name + ("_repeat" if repeat else "")
        path = export(layout, "html", tag + ".html", *repeat)
        grid, _ = html_grid(path)
        # The table keeps one header row even when the columns have no level.
        compare(grid, plain, xvis, yvis, tag + ".html", max(xvis, 1))
        check_captions(grid, xvis, yvis, row_captions, col_captions, tag + ".html")
        # Below the captions of the column axis, every row is as wide as the body.
        check(all(len(row) == len(grid[-1]) for row in grid[1:]), "%s.html rows differ in width: %r" % (tag, grid))
        if row_captions is not None:  # LibreOffice reads these tables as well
            tree_html.append((path, plain, xvis, yvis, row_captions, col_captions))
        for what, extra, read in ((".xls", [], lambda data: data),
                                  (" with a password.xls", ["--password", "Clave ñ 1"],
                                   lambda data: decrypted(data, "Clave ñ 1"))):
            path = export(layout, "xls", tag + what.replace(" ", "_"), *(repeat + extra))
            grid, _ = sheet_grid(read(open(path, "rb").read()))
            compare(grid, plain, xvis, yvis, tag + what)
            check_captions(grid, xvis, yvis, row_captions, col_captions, tag + what)
        check_xmla_cells(export(layout, "xmla", tag + "_xmla.xml", *repeat), plain, xvis, yvis, tag + "_xmla.xml")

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


def check_inline_schema(name):
    """The DataSet's records against the schema it carries."""
    text = open(os.path.join(OUTDIR, name + ".xml"), encoding="utf-8").read()
    schema = re.search(r"<xs:schema.*?</xs:schema>", text, re.S).group(0)
    schema_path = os.path.join(OUTDIR, name + ".xsd")
    instance_path = os.path.join(OUTDIR, name + "-records.xml")
    open(schema_path, "w", encoding="utf-8").write(schema)
    open(instance_path, "w", encoding="utf-8").write(text.replace(schema, ""))
    p = subprocess.run(["xmllint", "--noout", "--schema", schema_path, instance_path], capture_output=True, text=True)
    check(p.returncode == 0, "%s schema: %s" % (name, p.stderr.strip()[-500:]))


check_inline_schema("xml-dataset")


def check_xmla_schema(path):
    """The dataset of an XML for Analysis response against the schema it carries, read as
    it stands (the schema its first child) and with the schema taken out, by xmllint and
    by xmlschema, which refuses a content model that is not deterministic."""
    text = open(path, encoding="utf-8").read()
    schema = re.search(r"<xsd:schema.*?</xsd:schema>", text, re.S).group(0)
    root = re.search(r"<root .*</root>", text, re.S).group(0)
    schema_path = path + ".xsd"
    open(schema_path, "w", encoding="utf-8").write(schema)
    for how, instance in (("as written", root), ("without its schema", root.replace(schema, ""))):
        instance_path = path + ".root.xml"
        open(instance_path, "w", encoding="utf-8").write(instance)
        p = subprocess.run(["xmllint", "--noout", "--schema", schema_path, instance_path],
                           capture_output=True, text=True)
        check(p.returncode == 0, "%s %s: %s" % (os.path.basename(path), how, p.stderr.strip()[-500:]))
        try:
            errors = list(xmlschema.XMLSchema(schema).iter_errors(instance_path))
            check(not errors, "%s %s, xmlschema: %s" % (os.path.basename(path), how,
                                                         "; ".join(str(e.reason) for e in errors[:3])))
        except xmlschema.XMLSchemaException as e:
            check(False, "%s: the schema does not load in xmlschema: %s" % (os.path.basename(path), e))


# XML for Analysis: captions and values of every kind, an axis without fields, no cell at all.
check_xmla_schema(os.path.join(OUTDIR, "xmla.xml"))
for name, flags in (("xmla_rows_only", LAYOUTS[1][1]), ("xmla_two_col_levels", LAYOUTS[2][1]),
                    ("xmla_typed", ["--rows", "Region", "--cols", "Paid", "--measures", "Amount,Price,Sold:max,Year:sum"]),
                    ("xmla_no_fields", ["--measures", "Amount"]),
                    ("xmla_no_cell", ["--rows", "Region", "--measures", "Amount", "--filter", "Region=Nowhere"])):
    check_xmla_schema(export(flags, "xmla", name + ".xml"))
one_value = os.path.join(OUTDIR, "xmla_one_value.csv")
open(one_value, "w").write("R:widestring,V:float\na,1\n")
path = os.path.join(OUTDIR, "xmla_one_value.xml")
run([QVEXPORT, "--csv", one_value, "--rows", "R", "--measures", "V", "--format", "xmla", "-o", path])
check_xmla_schema(path)

# Raw records keep their types. DATED_CSV: 2024-04-08 04:47 (a Monday of week 15), a
# record whose date and note are null, and 2024-12-31 13:05:30 with a bell in its note.
BLANK = (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK)
path = os.path.join(OUTDIR, "dated_raw.xls")
run([QVEXPORT, "--csv", DATED_CSV, "--format", "xls-raw", "-o", path])
book = xlrd.open_workbook(path, formatting_info=True)
sh = book.sheet_by_index(0)
labels = [sh.cell_value(0, c) for c in range(sh.ncols)]
sold, note, amount = labels.index("Sold"), labels.index("Note"), labels.index("Amount")
for row, when in ((1, (2024, 4, 8, 4, 47, 0)), (3, (2024, 12, 31, 13, 5, 30))):
    cell = sh.cell(row, sold)
    check(cell.ctype == xlrd.XL_CELL_DATE, "dated_raw.xls Sold row %d: type %d" % (row, cell.ctype))
    if cell.ctype == xlrd.XL_CELL_DATE:
        got = xlrd.xldate_as_tuple(cell.value, book.datemode)
        check(got == when, "dated_raw.xls Sold row %d: %r != %r" % (row, got, when))
    fmt = book.format_map[book.xf_list[cell.xf_index].format_key].format_str
    check(fmt == "dd/mm/yyyy", "dated_raw.xls Sold row %d: format %r" % (row, fmt))
check(sh.cell(1, amount).ctype == xlrd.XL_CELL_NUMBER and sh.cell(1, amount).value == 10.5, "dated_raw.xls Amount")
for label in labels[1:]:
    if label != "Amount":
        check(sh.cell(2, labels.index(label)).ctype in BLANK,
              "dated_raw.xls %s of the null record: %r" % (label, sh.cell(2, labels.index(label))))
parts = {"Semana_númeroSold": [15.0, None, "1 (Next Year)"], "Día_semana_Sold": ["lunes", None, "martes"],
         "Año_Sold": [2024.0, None, 2024.0], "Hora_Sold": [4.0, None, 13.0], "Mes_Sold": ["abril", None, "diciembre"]}
for label, want in parts.items():
    got = [sh.cell_value(r, labels.index(label)) or None for r in (1, 2, 3)]
    check(got == want, "dated_raw.xls %s: %r != %r" % (label, got, want))

path = os.path.join(OUTDIR, "dated_max.xls")
run([QVEXPORT, "--csv", DATED_CSV, "--rows", "Region", "--measures", "Sold:max", "--measures-at", "cols", "--format", "xls", "-o", path])
book = xlrd.open_workbook(path, formatting_info=True)
sh = book.sheet_by_index(0)
rows = {sh.cell_value(r, 0): sh.cell(r, 1) for r in range(sh.nrows)}
for region, when in (("Grand total", (2024, 12, 31, 13, 5, 30)), ("North", (2024, 12, 31, 13, 5, 30))):
    cell = rows.get(region)
    ok = cell is not None and cell.ctype == xlrd.XL_CELL_DATE
    check(ok and xlrd.xldate_as_tuple(cell.value, book.datemode) == when, "dated_max.xls %s: %r" % (region, cell))
check("South" in rows and rows["South"].ctype in BLANK, "dated_max.xls South: %r" % rows.get("South"))

for fmt in ("html-raw", "html-excel-raw"):
    path = os.path.join(OUTDIR, "dated_%s.html" % fmt)
    run([QVEXPORT, "--csv", DATED_CSV, "--format", fmt, "-o", path])
    raw = open(path, "rb").read()
    check(re.search(rb"[\x00-\x08\x0b\x0c\x0e-\x1f]", raw) is None, "%s holds a control character" % fmt)
    grid, _ = html_grid(path)
    header = grid[0]
    cells = [dict(zip(header, row)) for row in grid[1:]]
    check([c["Note"] for c in cells] == ["plain", "\xa0", "bellhere"], "%s Note: %r" % (fmt, [c["Note"] for c in cells]))
    check([c["Sold"] for c in cells][1] == "\xa0", "%s Sold of the null record: %r" % (fmt, cells[1]["Sold"]))
    got = [c["Semana_númeroSold"] for c in cells] + [c["Día_semana_Sold"] for c in cells]
    check(got == ["15", "\xa0", "1 (Next Year)", "lunes", "\xa0", "martes"], "%s date parts: %r" % (fmt, got))

# Stress records: 2024-04-08 04:47 (week 15), a record whose dates are null, and
# 2024-12-31 13:05:30 (week 1 of 2025); the first record's Sold is 1899-12-30 00:00.
def stress_export(fmt, *extra):
    path = os.path.join(OUTDIR, "stress_%s.%s" % (fmt, "xls" if fmt == "xls-raw" else "xml"))
    run([QVEXPORT, "--csv", STRESS_CSV, "--format", fmt, "-o", path] + list(extra))
    return path


WEEKS = {"sysfield_WeekNumber_Stamp": ["15", None, "1"], "sysfield_WeekNumber_Sold": ["52", None, "1"]}
HOURS = {"sysfield_Hour_Stamp": ["4", None, "13"], "sysfield_Year_Stamp": ["2024", None, "2024"]}
stress_export("xml-dataset-raw")
check_inline_schema("stress_xml-dataset-raw")
XS = "{http://www.w3.org/2001/XMLSchema}"
doc = ElementTree.parse(os.path.join(OUTDIR, "stress_xml-dataset-raw.xml")).getroot()
types = {e.get("name"): e.get("type") for e in doc.find(XS + "schema").iter(XS + "element")}
for name, want in (("Region", "xs:string"), ("Stamp", "xs:dateTime"), ("Sold", "xs:dateTime"), ("Amount", "xs:decimal"),
                   ("Price", "xs:double"), ("Paid", "xs:boolean"), ("Note", "xs:string")):
    check(types.get(name) == want, "stress DataSet type of %s: %r != %r" % (name, types.get(name), want))
rows = ElementTree.parse(os.path.join(OUTDIR, "stress_xml-dataset-raw.xml")).getroot().findall("FlatDS")
for name, want in dict(WEEKS, **HOURS).items():
    got = [r.findtext(name) for r in rows]
    check(got == want, "stress DataSet %s: %r != %r" % (name, got, want))
check([r.findtext("Amount") for r in rows] == ["0.000001", "2.5", "1234.5"],
      "stress DataSet Amount: %r" % [r.findtext("Amount") for r in rows])
for fmt, row in (("xml-rowset-raw", "{#RowsetSchema}row"), ("xml-datapacket-raw", "ROW")):
    rows = list(ElementTree.parse(stress_export(fmt)).getroot().iter(row))
    check([r.get("Note") for r in rows] == ["tab\tinside", "plain", "last"],
          "stress %s Note: %r" % (fmt, [r.get("Note") for r in rows]))
    for name, want in dict(WEEKS, **HOURS).items():
        got = [r.get(name) for r in rows]
        check(got == want, "stress %s %s: %r != %r" % (fmt, name, got, want))

caption = "Ventas por cliente y art\u00edculo \U0001F600"
try:
    book = xlrd.open_workbook(stress_export("xls-raw", "--caption", caption), formatting_info=True)
    sh = book.sheet_by_index(0)
    check(caption.startswith(sh.name) and len(sh.name) >= 30, "stress sheet name %r" % sh.name)
    labels = [sh.cell_value(0, c) for c in range(sh.ncols)]
    paid = [sh.cell(r, labels.index("Paid")) for r in (1, 2, 3)]
    check([(c.ctype, c.value) for c in paid] == [(xlrd.XL_CELL_BOOLEAN, 1), (xlrd.XL_CELL_BOOLEAN, 0),
                                                 (xlrd.XL_CELL_BOOLEAN, 1)], "stress Paid: %r" % paid)
    first = sh.cell(1, labels.index("Sold"))
    # No date number of the sheet holds 1899-12-30: the date and time go whole as text.
    check(first.ctype == xlrd.XL_CELL_TEXT and first.value == "30/12/1899 00:00:00",
          "stress Sold of 1899-12-30: %r" % first)
except xlrd.XLRDError as e:
    check(False, "stress xls-raw does not open: %s" % e)


# WHOLE_CSV: date-times before 1 March 1900 (1899-12-30 00:00 among them) and from it on,
# the same days in a date field, 16-digit integers and floats.
whole = [line.split(",") for line in open(WHOLE_CSV, encoding="utf-8").read().splitlines()]
whole_labels = [h.split(":")[0] for h in whole[0]]
whole_rows = [dict(zip(whole_labels, r)) for r in whole[1:]]


def sheet_value(book, cell, text_format):
    """A cell read back: a date number as a date and time, a text in the program's date format."""
    if cell.ctype == xlrd.XL_CELL_DATE:
        return datetime.datetime(*xlrd.xldate_as_tuple(cell.value, book.datemode))
    if cell.ctype == xlrd.XL_CELL_TEXT:
        try:
            return datetime.datetime.strptime(cell.value, text_format)
        except ValueError:
            return cell.value
    return cell.value


def csv_date(text):
    return datetime.datetime.fromisoformat(text)


path = os.path.join(OUTDIR, "whole_raw.xls")
run([QVEXPORT, "--csv", WHOLE_CSV, "--format", "xls-raw", "-o", path])
book = xlrd.open_workbook(path, formatting_info=True)
sh = book.sheet_by_index(0)
labels = [sh.cell_value(0, c) for c in range(sh.ncols)]
for r, want in enumerate(whole_rows, 1):
    got = sheet_value(book, sh.cell(r, labels.index("When")), "%d/%m/%Y %H:%M:%S")
    check(got == csv_date(want["When"]), "whole_raw.xls When row %d: %r != %s" % (r, got, want["When"]))
    got = sheet_value(book, sh.cell(r, labels.index("Day")), "%d/%m/%Y")
    check(got == csv_date(want["Day"]), "whole_raw.xls Day row %d: %r != %s" % (r, got, want["Day"]))
check(sh.cell(1, labels.index("When")).value == "15/06/1850 08:30:15",
      "whole_raw.xls When of 1850: %r" % sh.cell(1, labels.index("When")))

# The latest date-time of each region: North's (1900-02-28 23:59:59) is text, South's a date.
path = os.path.join(OUTDIR, "whole_max.xls")
run([QVEXPORT, "--csv", WHOLE_CSV, "--rows", "Region", "--measures", "When:max,Day:max", "--measures-at", "cols",
     "--format", "xls", "-o", path])
book = xlrd.open_workbook(path, formatting_info=True)
sh = book.sheet_by_index(0)
rows = {sh.cell_value(r, 0): r for r in range(sh.nrows)}
for region in ("North", "South"):
    latest = max((r for r in whole_rows if r["Region"] == region), key=lambda r: r["When"])
    got = sheet_value(book, sh.cell(rows[region], 1), "%d/%m/%Y %H:%M:%S")
    check(got == csv_date(latest["When"]), "whole_max.xls When of %s: %r" % (region, got))
    got = sheet_value(book, sh.cell(rows[region], 2), "%d/%m/%Y")
    check(got == csv_date(latest["Day"]), "whole_max.xls Day of %s: %r" % (region, got))

# The text dialects write the day of 1899-12-30 too.
for fmt, row in (("xml-rowset-raw", "{#RowsetSchema}row"), ("xml-datapacket-raw", "ROW")):
    path = os.path.join(OUTDIR, "whole_%s.xml" % fmt)
    run([QVEXPORT, "--csv", WHOLE_CSV, "--format", fmt, "-o", path])
    rows = list(ElementTree.parse(path).getroot().iter(row))
    got = [(r.get("When"), r.get("Day")) for r in rows][1]
    check(got == ("30/12/1899 00:00:00", "30/12/1899"), "whole %s of 1899-12-30: %r" % (fmt, got))

# A 64-bit integer column of the DataPacket is declared as such, and holds its values whole.
packet = ElementTree.parse(os.path.join(OUTDIR, "whole_xml-datapacket-raw.xml")).getroot()
fieldtypes = {f.get("attrname"): f.get("fieldtype") for f in packet.iter("FIELD")}
check(fieldtypes.get("Big") == "i8", "whole DataPacket Big fieldtype: %r" % fieldtypes.get("Big"))
got = [r.get("Big") for r in packet.iter("ROW")]
check(got == [r["Big"] for r in whole_rows], "whole DataPacket Big: %r" % got)

# 16-digit integers and totals of the HTML for spreadsheets: all their digits, while
# floats keep 15 significant digits.
raw_html = os.path.join(OUTDIR, "whole_raw.html")
run([QVEXPORT, "--csv", WHOLE_CSV, "--format", "html-excel-raw", "-o", raw_html])
totals_html = os.path.join(OUTDIR, "whole_totals.html")
run([QVEXPORT, "--csv", WHOLE_CSV, "--rows", "Region", "--measures", "Big", "--measures-at", "cols",
     "--format", "html-excel", "-o", totals_html])
big = [int(r["Big"]) for r in whole_rows]
totals = {region: sum(int(r["Big"]) for r in whole_rows if r["Region"] == region) for region in ("North", "South")}
totals["Grand total"] = sum(big)
grid, _ = html_grid(raw_html)
cells = [dict(zip(grid[0], row)) for row in grid[1:]]
check([c["Big"] for c in cells] == [str(n) for n in big], "whole_raw.html Big: %r" % [c["Big"] for c in cells])
check([c["Ratio"] for c in cells] == ["0.1", "1234567890123456", "0.3", "-2.5"],
      "whole_raw.html Ratio: %r" % [c["Ratio"] for c in cells])
grid, _ = html_grid(totals_html)
got = {row[0]: row[-1] for row in grid if row and row[0] in totals}
check(got == {k: str(v) for k, v in totals.items()}, "whole_totals.html: %r" % got)

lo_dir = os.path.join(OUTDIR, "libreoffice")


def libreoffice(infilter, target, outdir, paths):
    """Opens the pages in LibreOffice with the given import filter and saves them as target
    into outdir; whether it did."""
    failure = convert(os.path.join(OUTDIR, "libreoffice-profile"), infilter, target, outdir, paths)
    check(failure is None, failure)
    return failure is None


if libreoffice("HTML (StarCalc)", "xls:MS Excel 97", lo_dir, [raw_html, totals_html] + [t[0] for t in tree_html]):
    sh = xlrd.open_workbook(os.path.join(lo_dir, "whole_raw.xls")).sheet_by_index(0)
    column = [sh.cell_value(0, c) for c in range(sh.ncols)].index("Big")
    got = [sh.cell_value(r, column) for r in range(1, sh.nrows)]
    check(got == big, "LibreOffice whole_raw Big: %r" % got)
    sh = xlrd.open_workbook(os.path.join(lo_dir, "whole_totals.xls")).sheet_by_index(0)
    got = {sh.cell_value(r, 0): sh.cell_value(r, sh.ncols - 1) for r in range(sh.nrows) if sh.cell_value(r, 0) in totals}
    check(got == totals, "LibreOffice whole_totals: %r" % got)
    for path, plain, xvis, yvis, row_captions, col_captions in tree_html:
        name = os.path.splitext(os.path.basename(path))[0]
        grid, _ = sheet_grid(open(os.path.join(lo_dir, name + ".xls"), "rb").read())
        grid = [["" if v is None else v for v in row] for row in grid]
        compare(grid, plain, xvis, yvis, "LibreOffice " + name, max(xvis, 1))
        check_captions(grid, xvis, yvis, row_captions, col_captions, "LibreOffice " + name)

# Texts that read as formulas or numbers (a customer "=1+1", a note "+5") in every place a
# text takes: row and column captions, a text measure, the records' text fields. Both HTML
# dialects, of the pivot and of the records, opened by LibreOffice with either of its HTML
# filters and saved as a workbook, keep each as the text the page shows (what html5lib reads),
# and no cell is a formula; numbers stay numbers.
FORMULAS = ["=1+1", "=2+3", "+5", "-1", "@SUM(1+9)", '=HYPERLINK("http://example.invalid/","clic")']
formula_csv = os.path.join(OUTDIR, "formula_texts.csv")
with open(formula_csv, "w", encoding="utf-8", newline="") as f:
    writer = csv.writer(f, lineterminator="\n")
    writer.writerow(["Cliente:string", "Tipo:widestring", "Importe:float", "Nota:string", "Fecha:date"])
    for i, text in enumerate(FORMULAS):
        writer.writerow([text, FORMULAS[1 + i % 3], "%d.5" % (i + 1), FORMULAS[(i + 2) % len(FORMULAS)],
                         "2024-03-%02d" % (i + 1)])
formula_pages = []
for fmt in ("html", "html-excel", "html-raw", "html-excel-raw"):
    path = os.path.join(OUTDIR, "formula_%s.html" % fmt)
    run([QVEXPORT, "--csv", formula_csv, "--rows", "Cliente", "--cols", "Tipo", "--measures", "Importe,Nota:max",
         "--measures-at", "cols", "--format", fmt, "-o", path])
    formula_pages.append(path)


def check_formula_page(what, path, book, caption_rows):
    """Each cell of the sheet LibreOffice saved (book) against the same place of the page as a
    browser lays it out (spans expanded): a text that reads as a formula is that text, a number
    the number shown, and no cell anywhere is a formula. LibreOffice puts the table's caption on
    caption_rows rows of its own above the table, or into its first cell on a line before."""
    grid, _ = html_grid(path)
    sheet = openpyxl.load_workbook(book).active
    formulas = [c.coordinate for row in sheet.iter_rows() for c in row if c.data_type == "f"]
    check(not formulas, "%s: formulas in %s" % (what, formulas))
    texts = 0
    for cell in (c for row in sheet.iter_rows(min_row=1 + caption_rows) for c in row if c.value is not None):
        r, c = cell.row - 1 - caption_rows, cell.column - 1
        shown = grid[r][c].replace("\xa0", " ").strip() if r < len(grid) and c < len(grid[r]) else None
        value = cell.value.split("\n")[-1].strip() if isinstance(cell.value, str) else cell.value
        if shown in FORMULAS:
            texts += 1
            check(value == shown and cell.data_type == "s", "%s %s: %r, the page shows %r"
                  % (what, cell.coordinate, cell.value, shown))
        elif shown is not None and number_text(shown) is not None:
            check(value == number_text(shown), "%s %s: %r, the page shows %r" % (what, cell.coordinate, value, shown))
    doc = html5lib.parse(open(path, "rb").read(), namespaceHTMLElements=False)
    shown = ["".join(td.itertext()) for td in doc.find(".//table").iter("td")]
    check(set(FORMULAS) <= set(shown), "%s: the page shows %r" % (what, sorted(set(shown) & set(FORMULAS))))
    check(texts == sum(t in FORMULAS for t in shown), "%s: %d texts read back" % (what, texts))


for infilter, tag, caption_rows in (("HTML (StarCalc)", "calc", 0), ("calc_HTML_WebQuery", "webquery", 1)):
    out_dir = os.path.join(lo_dir, "formula_" + tag)
    if libreoffice(infilter, "xlsx", out_dir, formula_pages):
        for path in formula_pages:
            name = os.path.splitext(os.path.basename(path))[0]
            check_formula_page("LibreOffice (%s) %s" % (infilter, name), path,
                               os.path.join(out_dir, name + ".xlsx"), caption_rows)

finish()
