#!/usr/bin/python3
"""Carries every field type at its extremes through every export and back through outside readers.

usage: check_extremes.py QVEXPORT EXTREMES_CSV OUTDIR

EXTREMES_CSV holds one record of highest values, one of lowest, one of edges
(2^53 + 1 as a 64-bit integer, the least normal double, a decimal of 18 digits,
the most a Firebird column holds and libxml2 reads)
and one of nulls. What each dialect promises:
- integers come back whole everywhere but in the workbook, whose numbers are doubles;
  the HTML for spreadsheets writes one beyond 2^53 as text, so LibreOffice keeps it;
- decimals (bcd) come back whole from the Rowset, the DataSet and the DataPacket; a
  currency, which the cube holds as a double, as that double;
- a float comes back as its 15 significant digits read back, and the largest doubles,
  whose 15 digits pass the largest double, as themselves: never as infinite;
- the DataSet and the XML for Analysis dataset load in xmlschema and validate against
  their own schemas (xmllint as well).
A text longer than a workbook cell holds (65,536 characters) is cut to 32,767 with
every other value whole: xlrd and LibreOffice open the workbook, and qvexport says it
cut one text with exit status 3.
Prints one line per failed check and "N passed, N failed" at the end.
"""
import csv
import datetime
import math
import os
import re
import subprocess
import sys
from decimal import Decimal

import html5lib
import xlrd
import xmlschema
from lxml import etree

sys.dont_write_bytecode = True  # no __pycache__ beside the scripts
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from libreoffice import convert  # noqa: E402
from tally import check, finish  # noqa: E402

QVEXPORT, EXTREMES_CSV, OUTDIR = sys.argv[1:4]
os.makedirs(OUTDIR, exist_ok=True)

lines = open(EXTREMES_CSV, encoding="utf-8").read().splitlines()
TYPES = dict(h.split(":") for h in lines[0].split(","))
FIELDS = [h.split(":")[0] for h in lines[0].split(",")]
RECORDS = [dict(zip(FIELDS, line.split(","))) for line in lines[1:]]
INTEGERS = [f for f in FIELDS if TYPES[f] in ("integer", "smallint", "word", "largeint")]
NUMBERS = INTEGERS + ["Real", "Money", "Dec"]
TEXTS = ["Name", "Wide"]


def run(args, status=0):
    p = subprocess.run(args, capture_output=True, text=True)
    check(p.returncode == status, "%s: exit status %d, expected %d: %s"
          % (" ".join(os.path.basename(a) for a in args[:1] + args[-3:]), p.returncode, status, p.stderr.strip()))
    return p


def export(fmt, out, *extra, csv_path=EXTREMES_CSV, status=0):
    path = os.path.join(OUTDIR, out)
    p = run([QVEXPORT, "--csv", csv_path] + list(extra) + ["--format", fmt, "-o", path], status)
    return path, p


def fifteen(text):
    """A float as its 15 significant digits read back; a finite value stays finite."""
    v = float(text)
    rounded = float("%.15g" % v)
    return v if math.isinf(rounded) else rounded


def wanted_number(field, text, kind):
    """The value a reader should get back. kind: "xml" (the record dialects), "sheet"
    (a workbook's double), "html" (the HTML for spreadsheets)."""
    if field in INTEGERS:
        return float(int(text)) if kind == "sheet" else int(text)
    if kind == "sheet":
        return float(text)
    if kind == "html" and float(text).is_integer() and abs(float(text)) < 2 ** 53:
        return float(text)  # a whole number a double holds goes with all its digits
    if field == "Real" or kind == "html":
        return fifteen(text)
    if field == "Money":
        return float(text)  # held as a double: it comes back as that double
    return Decimal(text)


def read_number(field, text, want):
    if isinstance(want, int):
        return int(text)
    if isinstance(want, Decimal):
        return Decimal(text)
    return float(text)


def same_number(got, want, kind):
    if kind == "sheet" and isinstance(got, float) and want != 0:
        return math.isclose(got, want, rel_tol=1e-15)
    return got == want


def check_numbers(what, rows, kind, read=lambda row, field: row.get(field)):
    """rows: one mapping per record of EXTREMES_CSV, in order."""
    check(len(rows) == len(RECORDS), "%s: %d records, expected %d" % (what, len(rows), len(RECORDS)))
    for row, record in zip(rows, RECORDS):
        for field in NUMBERS:
            got_text = read(row, field)
            if record[field] == "":
                check(got_text in (None, ""), "%s %s of %s: %r, expected nothing" % (what, field, record["Name"], got_text))
                continue
            want = wanted_number(field, record[field], kind)
            try:
                got = got_text if isinstance(got_text, float) else read_number(field, got_text, want)
            except (TypeError, ValueError, ArithmeticError):
                got = got_text
            check(same_number(got, want, kind), "%s %s of %s: %r (read %r), expected %r"
                  % (what, field, record["Name"], got_text, got, want))
        for field in TEXTS:
            got = read(row, field)
            check((got or "") == record[field], "%s %s of %s: %r" % (what, field, record["Name"], got))


# The record dialects, read by lxml after xmllint finds them well-formed.
for fmt, record in (("xml-rowset-raw", "{#RowsetSchema}row"), ("xml-datapacket-raw", "ROW")):
    path, _ = export(fmt, "extremes_%s.xml" % fmt)
    p = subprocess.run(["xmllint", "--noout", path], capture_output=True, text=True)
    check(p.returncode == 0, "%s: %s" % (fmt, p.stderr.strip()[-500:]))
    rows = [dict(r.attrib) for r in etree.parse(path).getroot().iter(record)]
    check_numbers(fmt, rows, "xml")
    paid = [r.get("Paid") for r in rows]
    check(paid == ["True", "False", "True", None], "%s Paid: %r" % (fmt, paid))

def check_own_schema(what, path, schema_pattern, instance_of):
    """Validates the records of a file against the schema it carries, with xmllint and
    with xmlschema; returns the loaded schema and the records' file (None, None when the
    schema does not load in xmlschema)."""
    text = open(path, encoding="utf-8").read()
    schema_text = re.search(schema_pattern, text, re.S).group(0)
    schema_path, instance_path = path + ".xsd", path + ".records.xml"
    open(schema_path, "w", encoding="utf-8").write(schema_text)
    open(instance_path, "w", encoding="utf-8").write(instance_of(text, schema_text))
    p = subprocess.run(["xmllint", "--noout", "--schema", schema_path, instance_path], capture_output=True, text=True)
    check(p.returncode == 0, "%s xmllint: %s" % (what, p.stderr.strip()[-500:]))
    try:
        schema = xmlschema.XMLSchema(schema_text)
    except xmlschema.XMLSchemaException as e:
        check(False, "%s: the schema does not load in xmlschema: %s" % (what, e))
        return None, None
    errors = list(schema.iter_errors(instance_path))
    check(not errors, "%s xmlschema: %s" % (what, "; ".join(str(e.reason) for e in errors[:3])))
    return schema, instance_path


# The DataSet against its inline schema, in xmlschema (which also types the values) and xmllint.
path, _ = export("xml-dataset-raw", "extremes_dataset.xml")
schema, instance_path = check_own_schema("DataSet", path, r"<xs:schema.*?</xs:schema>",
                                         lambda text, schema_text: text.replace(schema_text, ""))
if schema:
    rows = schema.to_dict(instance_path, decimal_type=str).get("FlatDS", [])
    check_numbers("DataSet (xmlschema)", rows, "xml",
                  lambda row, field: None if row.get(field) is None else str(row.get(field)))
    paid = [r.get("Paid") for r in rows]
    check(paid == [True, False, True, None], "DataSet Paid: %r" % paid)
    when = [r.get("When") for r in rows]
    check([str(w)[:19] if w else None for w in when] ==
          ["9999-12-31T23:59:59", "1900-03-01T00:00:00", "2000-02-29T12:00:00", None], "DataSet When: %r" % when)

# The workbook: xlrd reads numbers as the doubles a sheet holds.
path, _ = export("xls-raw", "extremes.xls")
sh = xlrd.open_workbook(path).sheet_by_index(0)
labels = [sh.cell_value(0, c) for c in range(sh.ncols)]
rows = [{labels[c]: (None if sh.cell(r, c).ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK) else sh.cell_value(r, c))
         for c in range(sh.ncols)} for r in range(1, sh.nrows)]
check_numbers("xls", rows, "sheet")

# The HTML for spreadsheets: integers whole, floats and decimals with 15 significant digits
# (all the digits of a whole number a double holds).
raw_html, _ = export("html-excel-raw", "extremes.html")
doc = html5lib.parse(open(raw_html, "rb").read(), namespaceHTMLElements=False)
table = [["".join(td.itertext()) for td in tr.iter("td")] for tr in doc.find(".//table").iter("tr")]
rows = [{k: (None if v.strip("\xa0 ") == "" else v) for k, v in zip(table[0], row)} for row in table[1:]]
check_numbers("html-excel-raw", rows, "html")

# The same page as LibreOffice reads it: an integer beyond 2^53 is text with all its digits.
lo_dir = os.path.join(OUTDIR, "libreoffice")


def libreoffice(infilter, target, *paths):
    failure = convert(os.path.join(OUTDIR, "libreoffice-profile"), infilter, target, lo_dir, paths)
    check(failure is None, failure)
    return failure is None


if libreoffice("HTML (StarCalc)", "xls:MS Excel 97", raw_html):
    sh = xlrd.open_workbook(os.path.join(lo_dir, "extremes.xls")).sheet_by_index(0)
    labels = [sh.cell_value(0, c) for c in range(sh.ncols)]
    big = [sh.cell(r, labels.index("Big")) for r in range(1, sh.nrows)]
    got = [c.value.strip("\xa0 ") or None if c.ctype == xlrd.XL_CELL_TEXT
           else (int(c.value) if c.ctype == xlrd.XL_CELL_NUMBER else None) for c in big]
    want = [int(r["Big"]) if r["Big"] else None for r in RECORDS]
    check([None if g is None else int(g) for g in got] == want, "LibreOffice extremes Big: %r" % got)
    real = [sh.cell_value(r, labels.index("Real")) for r in range(1, sh.nrows)]
    check(real[:2] == [float(RECORDS[0]["Real"]), float(RECORDS[1]["Real"])], "LibreOffice extremes Real: %r" % real)
    ints = [sh.cell_value(r, labels.index("Int")) for r in range(1, 4)]
    check(ints == [2147483647, -2147483648, 0], "LibreOffice extremes Int: %r" % ints)

# The XML for Analysis dataset of the extremes loads in xmlschema and validates there and in xmllint.
xmla, _ = export("xmla", "extremes_xmla.xml", "--rows", "Name", "--measures", "Int:max,Big:max,Real:max,Money:max,Dec:max",
                  "--measures-at", "cols")
check_own_schema("XMLA", xmla, r"<xsd:schema.*?</xsd:schema>",
                 lambda text, schema_text: re.search(r"<root .*</root>", text, re.S).group(0))
# Every value reads back as its own type says: a double finite, a decimal or an integer whole.
XSI = "{http://www.w3.org/2001/XMLSchema-instance}type"
MD = "{urn:schemas-microsoft-com:xml-analysis:mddataset}"
values = [c.find(MD + "Value") for c in etree.parse(xmla).getroot().iter(MD + "Cell")]
check(len(values) >= 15, "XMLA: %d values" % len(values))
for v in values:
    kind = v.get(XSI)
    if kind == "xsd:double":
        check(math.isfinite(float(v.text)), "XMLA double %r is not finite" % v.text)
    elif kind == "xsd:decimal":
        check(re.fullmatch(r"-?\d+(\.\d+)?", v.text) is not None, "XMLA decimal %r" % v.text)
    elif kind in ("xsd:long", "xsd:int"):
        check(re.fullmatch(r"-?\d+", v.text) is not None, "XMLA integer %r" % v.text)
wanted = {str(int(r["Big"])) for r in RECORDS if r["Big"]}
got = {v.text for v in values if v.get(XSI) == "xsd:long"}
check(wanted <= got, "XMLA Big values: %r" % sorted(got))

# A text longer than a cell holds: cut, said, and everything else whole.
long_csv = os.path.join(OUTDIR, "long_text.csv")
long_text = "".join(chr(ord("a") + i % 26) for i in range(65536))
with open(long_csv, "w", encoding="utf-8", newline="") as f:
    w = csv.writer(f)
    w.writerow(["Name:widestring", "Note:widestring", "Amount:integer"])
    w.writerows([["first", "short", 1], ["long", long_text, 2], ["last", "ñ end", 3]])
path, p = export("xls-raw", "long_text.xls", csv_path=long_csv, status=3)
check("1 text(s) longer than 32767 characters cut" in p.stderr, "long text: qvexport said %r" % p.stderr)
WANT = [("first", "short", 1.0), ("long", long_text[:32767], 2.0), ("last", "ñ end", 3.0)]
try:
    sh = xlrd.open_workbook(path).sheet_by_index(0)
    got = [tuple(sh.cell_value(r, c) for c in range(3)) for r in range(1, sh.nrows)]
    check(got == WANT, "long text xlrd: %r" % [(a, len(b), c) for a, b, c in got])
except xlrd.XLRDError as e:
    check(False, "long text: xlrd does not open the workbook: %s" % e)
if libreoffice(None, "csv:Text - txt - csv (StarCalc):44,34,76", path):
    with open(os.path.join(lo_dir, "long_text.csv"), encoding="utf-8", newline="") as f:
        got = [tuple(r) for r in csv.reader(f)][1:]
    check(got == [(a, b, "%d" % c) for a, b, c in WANT], "long text LibreOffice: %r" % [(r[0], len(r[1])) for r in got])

finish()
