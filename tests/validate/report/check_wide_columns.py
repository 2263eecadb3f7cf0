#!/usr/bin/python3
"""Prints columns that would be wider than the paper through the shipped grid template with
qvreport, in the measured sizes the main window gives (widths restricted), and reads the
pages back with pdftotext's word boxes:
- the customers listed per zone: the caption "Cliente" prints, and every customer twice
  (in the grand total's list and in its zone's);
- a column member whose caption is one 128-character word: its figures print whole.
No word of any page lies outside the printable area (10 mm margins) or on the page footer.

usage: check_wide_columns.py QVREPORT TEMPLATE CSV OUTDIR
Prints one line per failed check and "N passed, N failed" at the end.
"""
import os
import re
import sys

sys.dont_write_bytecode = True  # no __pycache__ beside the scripts
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from tally import check, finish  # noqa: E402
from printed_words import printed_pages  # noqa: E402

QVREPORT, TEMPLATE, CSV, OUTDIR = sys.argv[1:5]
os.makedirs(OUTDIR, exist_ok=True)


def report(name, args):
    """The words of every page, in reading order, each checked to lie on the paper."""
    pages = printed_pages(QVREPORT, TEMPLATE, os.path.join(OUTDIR, name + ".pdf"), args)
    return [w[4] for page in pages for w in page]


# The customers of each zone as one list: far wider than the paper on one line.
words = report("customer_lists", ["--csv", CSV, "--rows", "Zona", "--measures", "Cliente:listunique"])
text = " ".join(words)
captions = [i for i, w in enumerate(words)
            if w == "Cliente" and not (i + 1 < len(words) and re.fullmatch(r"\d\d,?", words[i + 1]))]
check(len(captions) >= 1, "the caption \"Cliente\" is missing")
for n in range(1, 61):
    found = len(re.findall(r"\bCliente %02d\b" % n, text))
    check(found == 2, "Cliente %02d prints %d times, not twice" % (n, found))
for zone in ("Centro", "Norte", "Sur", "Grand"):
    check(zone in words, "the zone %s is missing" % zone)

# A column member whose caption is a single word of 128 characters.
address = ("AvenidaInsurgentesSur" * 7)[:128]
data = os.path.join(OUTDIR, "addresses.csv")
with open(data, "w", encoding="utf-8") as f:
    f.write("Direccion:string,Zona:string,Importe:float\n")
    f.write("%s,Centro,1234567.5\nCorta,Centro,617283.75\n%s,Norte,7654321.25\nCorta,Norte,3827160.63\n"
            % (address, address))
words = report("long_address", ["--csv", data, "--rows", "Zona", "--cols", "Direccion", "--measures", "Importe"])
for figure in ("1,234,567.50", "7,654,321.25", "8,888,888.75", "617,283.75", "13,333,333.13"):
    check(figure in words, "the figure %s does not print whole: %r" % (figure, words))
pieces = "".join(w for w in words if re.fullmatch(r"[A-Za-z]+", w) and w in address)
check(address in pieces, "the address does not print whole: %r" % pieces)
finish()
