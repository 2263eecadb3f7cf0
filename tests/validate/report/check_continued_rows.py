#!/usr/bin/python3
"""Prints long lists and long captions through the shipped grid template with qvreport, in
the measured sizes the main window gives (widths restricted to 120), and reads the pages
back with pdftotext's word boxes. No word of any page lies outside the printable area
(10 mm margins) or on the page footer, other than the footer's own.

- the articles listed per zone beside their sums: the grand total's row is taller than a
  page and continues over pages; every article prints twice (in its zone and in the grand
  total) and every sum prints;
- a customer's name of 6,000 characters: every word of it and the three figures of its row;
- forty stores by two measures, on A4 with the measures on the columns and on A5 with them
  on the rows: every store is named whole at least once, on a page where its figures print.

usage: check_continued_rows.py QVREPORT TEMPLATE OUTDIR
Prints one line per failed check and "N passed, N failed" at the end.
"""
import os
import re
import sys

sys.dont_write_bytecode = True  # no __pycache__ beside the scripts
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from tally import check, finish  # noqa: E402
from printed_words import printed_pages  # noqa: E402

QVREPORT, TEMPLATE, OUTDIR = sys.argv[1:4]
os.makedirs(OUTDIR, exist_ok=True)


def a5_template():
    """The shipped template on A5 paper, its header and footer moved into the narrower page."""
    with open(TEMPLATE, encoding="utf-8") as f:
        text = f.read()
    for old, new in (('PaperWidth="210" PaperHeight="297"', 'PaperWidth="148" PaperHeight="210"'),
                     ('Width="560"', 'Width="326"'), ('Left="560"', 'Left="326"'),
                     ('Width="718"', 'Width="484"'), ('Left="418"', 'Left="184"')):
        check(old in text, "the template lacks %s" % old)
        text = text.replace(old, new)
    path = os.path.join(OUTDIR, "RepGridA5.rp3")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path


def report(name, args, template=TEMPLATE):
    """Every page's words as (x0, y0, x1, y1, text), each checked to lie on the paper."""
    return printed_pages(QVREPORT, template, os.path.join(OUTDIR, name + ".pdf"), args)


def money(value):
    return "{:,.2f}".format(value)


def check_article_lists():
    kinds = ["Tornillo", "Tuerca", "Rondana", "Taquete", "Clavo", "Bisagra", "Candado", "Cadena", "Manguera", "Cinta"]
    metals = ["acero inoxidable", "latón", "galvanizado", "aluminio", "cobre"]
    articles = ["%s de %s %03d" % (kinds[i % 10], metals[i % 5], i + 1) for i in range(150)]
    zones = ["Centro", "Norte", "Sur"]
    sums = {z: 0 for z in zones}
    csv = os.path.join(OUTDIR, "articles.csv")
    with open(csv, "w", encoding="utf-8") as f:
        f.write("Articulo:string,Zona:string,Importe:float\n")
        for i, a in enumerate(articles):
            amount = 100 + i * 7.31
            sums[zones[i % 3]] += round(amount, 2)
            f.write("%s,%s,%.2f\n" % (a, zones[i % 3], amount))
    pages = report("article_lists", ["--csv", csv, "--rows", "Zona", "--measures", "Articulo:listunique,Importe:sum"])
    check(len(pages) >= 3, "the lists fit %d pages" % len(pages))
    words = [w[4] for page in pages for w in page]
    for i in range(150):
        number = re.compile(r"%03d,?" % (i + 1))
        found = sum(1 for w in words if number.fullmatch(w))
        check(found == 2, "the article %s prints %d times, not twice" % (articles[i], found))
    for figure in [money(v) for v in sums.values()] + [money(sum(sums.values()))]:
        check(figure in words, "the sum %s does not print" % figure)


def check_long_row_caption():
    name = " ".join("Cliente%03d de la cadena de tiendas" % i for i in range(170))[:6000].rstrip()
    csv = os.path.join(OUTDIR, "long_caption.csv")
    with open(csv, "w", encoding="utf-8") as f:
        f.write("Cliente:string,Año:integer,Importe:float\n")
        f.write("Corto,2023,10.25\nCorto,2024,20.5\n%s,2023,1234.5\n%s,2024,4321.25\n" % (name, name))
    pages = report("long_caption", ["--csv", csv, "--rows", "Cliente", "--cols", "Año", "--measures", "Importe"])
    printed = [w[4] for page in pages for w in page]
    missing = [w for w in set(name.split()) if w not in printed]
    check(not missing, "the long caption lacks %d words: %r" % (len(missing), missing[:10]))
    for figure in ("1,234.50", "4,321.25", "5,555.75"):
        check(figure in printed, "the long caption's row lacks its figure %s" % figure)


def stores_csv(name):
    csv = os.path.join(OUTDIR, "stores.csv")
    with open(csv, "w", encoding="utf-8") as f:
        f.write("Tienda:string,Zona:string,Importe:float,Unidades:integer\n")
        for i in range(1, 41):
            for z, zone in enumerate(("Centro", "Norte")):
                f.write("%s %02d,%s,%.2f,%d\n" % (name, i, zone, 1000 + i * 13.7 + z, 10 * i + z))
    return csv


def just_before(page, word, text):
    """The word `text` that comes right before `word` in one cell: on its line or the line above."""
    same_line = lambda w: abs(w[1] - word[1]) < 3 and word[0] - 110 < w[2] <= word[0] + 1
    line_above = lambda w: 3 <= word[1] - w[1] < 30 and abs(w[0] - word[0]) < 110
    return [w for w in page if w[4] == text and (same_line(w) or line_above(w))]


def named_whole(page, words):
    """Whether the page holds the words of a caption together, in order, in one cell."""
    last = [w for w in page if w[4] == words[-1]]
    for text in reversed(words[:-1]):
        last = [b for w in last for b in just_before(page, w, text)]
    return bool(last)


def check_forty_stores(name, store, args, template=TEMPLATE):
    pages = report(name, ["--csv", stores_csv(store), "--measures", "Importe:sum,Unidades:sum"] + args, template)
    for i in range(1, 41):
        number = "%02d" % i
        figure = money(2 * 1000 + 2 * i * 13.7 + 1)
        where = [p for p, page in enumerate(pages) if named_whole(page, store.split() + [number])]
        check(where, "%s: the store %s is named whole nowhere" % (name, number))
        check(any(figure in (w[4] for w in pages[p]) for p in where),
              "%s: the store %s is not named whole on a page with its total %s" % (name, number, figure))


check_article_lists()
check_long_row_caption()
check_forty_stores("stores_columns", "Tienda numero", ["--rows", "Zona", "--cols", "Tienda"])
check_forty_stores("stores_rows_a5", "Tienda de productos industriales de",
                   ["--rows", "Tienda", "--cols", "Zona", "--measures-at", "rows"], a5_template())
finish()
