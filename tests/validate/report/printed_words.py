"""What the qvreport checks share: a slice printed through a report template into a PDF,
read back page by page with pdftotext's word boxes, every word checked to lie in the
printable area (the shipped template's 10 mm margins) and, but for the footer's own, above
its page footer."""
import html
import re
import subprocess
import sys

from tally import check

MARGIN = 10 / 25.4 * 72  # the template's margins, in points
FOOTER = 20 * 72 / 96    # the template's page footer, in points
PAGE = re.compile(r'<page width="([\d.]+)" height="([\d.]+)">(.*?)</page>', re.S)
WORD = re.compile(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>')
FOOTER_WORDS = re.compile(r"Página|de|\d+")


def printed_pages(qvreport, template, pdf, args):
    """Every page's words as (x0, y0, x1, y1, text), in reading order."""
    run = subprocess.run([qvreport] + args + ["--template", template, "--pdf", pdf], capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit("qvreport failed: " + run.stderr.strip())
    boxes = subprocess.run(["pdftotext", "-bbox", pdf, "-"], capture_output=True, text=True, check=True).stdout
    pages = []
    for n, (width, height, body) in enumerate(PAGE.findall(boxes), 1):
        right, bottom = float(width) - MARGIN + 0.5, float(height) - MARGIN + 0.5
        words = [(float(x0), float(y0), float(x1), float(y1), html.unescape(t))
                 for x0, y0, x1, y1, t in WORD.findall(body)]
        outside = ["%s at %.1f,%.1f" % (w[4], w[0], w[1]) for w in words
                   if w[0] < MARGIN - 0.5 or w[1] < MARGIN - 0.5 or w[2] > right or w[3] > bottom]
        check(not outside, "%s page %d: %d words lie outside the printable area: %r"
              % (pdf, n, len(outside), outside[:10]))
        footer = [w[4] for w in words if w[3] > bottom - FOOTER and not FOOTER_WORDS.fullmatch(w[4])]
        check(not footer, "%s page %d: %d words lie on the page footer: %r" % (pdf, n, len(footer), footer[:10]))
        pages.append(words)
    return pages
