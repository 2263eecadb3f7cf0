#!/usr/bin/python3
"""Prints a table wider than its page through the shipped grid template with qvreport and
reads every page back with pdftotext:

- by year, quarter and month: every page shows the year and the quarter above its months,
  and every caption stands whole (no word broken or cut);
- a customer with a 230-character name, its row header measured from the texts: the
  first page still holds several value columns, and every word of the name is there.

usage: check_continued_headers.py QVREPORT TEMPLATE OUTDIR
Prints one line per failed check and "N passed, N failed" at the end.
"""
import datetime
import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ beside the scripts
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from tally import check, finish  # noqa: E402

QVREPORT, TEMPLATE, OUTDIR = sys.argv[1:4]
os.makedirs(OUTDIR, exist_ok=True)

MONTHS = ["enero", "febrero", "marzo", "abril", "mayo", "junio", "julio", "agosto",
          "septiembre", "octubre", "noviembre", "diciembre"]
LONG_NAME = ("Distribuidora Nacional de Productos Alimenticios y Abarrotes del Noroeste de la "
             "República Mexicana Sociedad Anónima de Capital Variable Sucursal Hermosillo Sonora "
             "Bodega Central Número Dos Zona Industrial Norte")
# Every word a page may show; a broken or elided caption shows another.
VOCABULARY = set(MONTHS) | {"Ventas", "Página", "de", "Cliente", "Grand", "total", "Total",
                            "Importe", "Año_FECHA,", "Cuatrimestre_FECHA,", "Mes_FECHA,",
                            "Resúmenes", "Cuatrimestre"}


def write_sales(path, customers):
    with open(path, "w", encoding="utf-8") as f:
        f.write("Cliente:string,FECHA:date,Importe:float\n")
        for c, name in enumerate(customers):
            for m in range(24):
                day = datetime.date(2021 + m // 12, m % 12 + 1, 5)
                f.write("%s,%s,%d\n" % (name, day.isoformat(), 1000 + c * 37 + m * 11))


def print_pages(csv, template, cols, pdf):
    run = subprocess.run([QVREPORT, "--csv", csv, "--rows", "Cliente", "--cols", cols,
                          "--measures", "Importe", "--cubo", "Ventas", "--template", template,
                          "--pdf", pdf], capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit("qvreport failed: " + run.stderr.strip())
    count = int(run.stdout.split()[0])
    return [subprocess.run(["pdftotext", "-f", str(p), "-l", str(p), "-layout", pdf, "-"],
                           capture_output=True, text=True, check=True).stdout
            for p in range(1, count + 1)]


def check_continued_columns():
    csv = os.path.join(OUTDIR, "quarters.csv")
    write_sales(csv, ["Cliente %02d" % i for i in range(8)])
    pages = print_pages(csv, TEMPLATE, "#Year_FECHA,#Quarter_FECHA,#Month_FECHA",
                        os.path.join(OUTDIR, "quarters.pdf"))
    check(len(pages) >= 2, "the table fits one page: %d pages" % len(pages))
    for n, text in enumerate(pages, 1):
        lines = [l for l in text.splitlines() if l.strip()]
        # The quarter line lies under the year line and above the month line.
        quarter = next((i for i, l in enumerate(lines) if "Cuatrimestre " in l), None)
        month = next((i for i, l in enumerate(lines) if any(m in l.split() for m in MONTHS)), None)
        stacked = quarter is not None and month is not None and quarter < month
        check(stacked, "page %d: no quarter caption above its months" % n)
        if not stacked:
            continue
        # The first quarter of the page stands under a year that starts at or before it.
        first = lines[quarter].index("Cuatrimestre")
        check(any(y.start() <= first + 3 for y in re.finditer(r"\b202[12]\b", lines[quarter - 1])),
              "page %d: no year above its first quarter: %r" % (n, lines[quarter - 1]))
        check(len(re.findall(r"Cuatrimestre [1-4]\b", lines[quarter])) == len(re.findall(r"Cuatrimestre", lines[quarter])),
              "page %d: a quarter caption is cut: %r" % (n, lines[quarter]))
        unknown = [w for w in text.split() if not re.fullmatch(r"[\d.,/]+", w) and w not in VOCABULARY]
        check(not unknown, "page %d: broken or unknown words %r" % (n, unknown[:20]))


def check_long_row_caption():
    csv = os.path.join(OUTDIR, "long_name.csv")
    write_sales(csv, ["Cliente 01", "Cliente 02", LONG_NAME])
    # The same template, its row headers measured from the texts without a limit.
    with open(TEMPLATE, encoding="utf-8") as f:
        template = f.read().replace('SliceGridProviderName="tvxpSliceGridProvider1"',
                                    'SliceGridProviderName="tvxpSliceGridProvider1" PaintSizes.AutoSizeStyle="2"')
    measured = os.path.join(OUTDIR, "measured.rp3")
    with open(measured, "w", encoding="utf-8") as f:
        f.write(template)
    pages = print_pages(csv, measured, "#Year_FECHA,#Quarter_FECHA", os.path.join(OUTDIR, "long_name.pdf"))
    first = pages[0]
    columns = max(l.split().count("Importe") for l in first.splitlines())
    check(columns >= 4, "the long row caption leaves %d value columns on the first page" % columns)
    words = set(first.split())
    missing = [w for w in LONG_NAME.split() if w not in words]
    check(not missing, "the long row caption lacks %s" % missing)


check_continued_columns()
check_long_row_caption()
finish()
