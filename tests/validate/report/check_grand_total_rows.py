#!/usr/bin/python3
"""Prints the measures on the rows under two row fields through the shipped grid template
with qvreport and reads the page back with pdftotext's word boxes: the grand total and
every caption of the year level stand beside their own two rows (the two measures), the
grand total's figures 55,260.00 and 603.00 beside "Grand total".

usage: check_grand_total_rows.py QVREPORT TEMPLATE CSV OUTDIR
Prints one line per failed check and "N passed, N failed" at the end.
"""
import html
import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ beside the scripts
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from tally import check, finish  # noqa: E402

QVREPORT, TEMPLATE, CSV, OUTDIR = sys.argv[1:5]
os.makedirs(OUTDIR, exist_ok=True)
PDF = os.path.join(OUTDIR, "grand_total_rows.pdf")

run = subprocess.run([QVREPORT, "--csv", CSV, "--rows", "Zona,Año", "--measures", "Importe:sum,Importe:max",
                      "--measures-at", "rows", "--template", TEMPLATE, "--pdf", PDF],
                     capture_output=True, text=True)
if run.returncode != 0:
    sys.exit("qvreport failed: " + run.stderr.strip())
boxes = subprocess.run(["pdftotext", "-bbox", "-f", "1", "-l", "1", PDF, "-"],
                       capture_output=True, text=True, check=True).stdout
WORD = re.compile(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>')
words = [(float(x0), float(y0), float(x1), float(y1), html.unescape(t)) for x0, y0, x1, y1, t in WORD.findall(boxes)]


def first(text):
    return next((w for w in words if w[4] == text), None)


year, measure = first("Año"), first("Importe")
check(year is not None and measure is not None, "no year or measure caption: %r" % words[:20])
if year and measure:
    values = sorted((w for w in words if w[0] > measure[2] and re.fullmatch(r"[\d,]+\.\d\d", w[4])),
                    key=lambda w: w[1])
    # Captions over two rows: the grand total at the zone level, every year and total.
    captions = sorted((w for w in words if w[4] == "Grand" or abs(w[0] - year[0]) < 2 and w is not year),
                      key=lambda w: w[1])
    pairs = len(values) // 2
    check(len(values) == 26 and len(captions) == pairs,
          "%d value rows and %d two-row captions: %r" % (len(values), len(captions), [c[4] for c in captions]))
    check(values and [v[4] for v in values[:2]] == ["55,260.00", "603.00"] and captions[0][4] == "Grand",
          "the grand total's rows: %r beside %r" % ([v[4] for v in values[:2]], captions[:1]))
    for k in range(min(pairs, len(captions))):
        upper, lower = values[2 * k], values[2 * k + 1]
        boundary = (upper[3] + lower[1]) / 2
        middle = (captions[k][1] + captions[k][3]) / 2
        check(abs(middle - boundary) < (lower[1] - upper[1]) / 2,
              "%r stands at %.1f, not beside its rows %s and %s (%.1f)"
              % (captions[k][4], middle, upper[4], lower[4], boundary))
finish()
