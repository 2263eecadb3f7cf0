#!/usr/bin/python3
"""Prints amounts in the billions through the shipped grid template with qvreport and
reads the PDF back with pdftotext: every value, every customer's and every day's total
and the grand total stand whole, and every word of each customer's name is there.

usage: check_whole_values.py QVREPORT TEMPLATE OUTDIR
"""
import datetime
import os
import subprocess
import sys
from decimal import Decimal

QVREPORT, TEMPLATE, OUTDIR = sys.argv[1:4]
os.makedirs(OUTDIR, exist_ok=True)

NAMES = ["María Ángeles Pérez", "José Luis Hernández", "Guadalupe Fernández de la Torre",
         "Comercializadora del Norte", "Ana"] + ["Cliente %02d" % i for i in range(55)]
DAYS = [datetime.date(2024, 4, 1) + datetime.timedelta(days=d) for d in range(7)]


def amount(c, d):
    # Billions and millions in turn, every one distinct; cents kept exact as decimals.
    cents = (6490567690 + c * 104729 + d * 7919) * 100 + (c * 7 + d * 13) % 100
    if c % 2:
        cents //= 1000
    return Decimal(cents) / 100


def money(value):
    return "{:,.2f}".format(value)


csv = os.path.join(OUTDIR, "billions.csv")
with open(csv, "w", encoding="utf-8") as f:
    f.write("Cliente:string,FECHA:date,Importe:float\n")
    for c, name in enumerate(NAMES):
        for d, day in enumerate(DAYS):
            f.write("%s,%s,%s\n" % (name, day.isoformat(), amount(c, d)))

pdf = os.path.join(OUTDIR, "billions.pdf")
run = subprocess.run([QVREPORT, "--csv", csv, "--rows", "Cliente", "--cols", "#DayOfWeeek_FECHA",
                      "--measures", "Importe", "--cubo", "Ventas", "--template", TEMPLATE, "--pdf", pdf],
                     capture_output=True, text=True)
if run.returncode != 0:
    sys.exit("qvreport failed: " + run.stderr.strip())
text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True, check=True).stdout
words = set(text.split())

expected = []
for c in range(len(NAMES)):
    expected += [money(amount(c, d)) for d in range(len(DAYS))]
    expected.append(money(sum(amount(c, d) for d in range(len(DAYS)))))
for d in range(len(DAYS)):
    expected.append(money(sum(amount(c, d) for c in range(len(NAMES)))))
expected.append(money(sum(amount(c, d) for c in range(len(NAMES)) for d in range(len(DAYS)))))
expected += [w for name in NAMES for w in name.split()]

missing = [e for e in expected if e not in words]
for m in missing[:20]:
    print("missing:", m)
print("%d values and words, %d missing" % (len(expected), len(missing)))
sys.exit(1 if missing else 0)
