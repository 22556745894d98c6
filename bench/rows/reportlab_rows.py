#!/usr/bin/python3
# The table of rows.fr3 written by ReportLab from the same rows: A4 pages
# with 10 mm margins, a title line of 80 report pixels, then 40 rows of four
# framed cells per page (24 pixels high), in an embedded TrueType subset of
# Liberation Sans (the face "Arial" resolves to here).
#   reportlab_rows.py ROWS [OUTPUT.pdf]
import os
import sys

from reportlab.lib.pagesizes import A4
from reportlab.pdfgen import canvas

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from reportlab_grid import HEIGHT, MARGIN, PX, draw_row, register_font  # noqa: E402

ROWS = int(sys.argv[1]) if len(sys.argv) > 1 else 40000
TARGET = sys.argv[2] if len(sys.argv) > 2 else "/tmp/rows_reportlab.pdf"
PER_PAGE = 40

register_font()
c = canvas.Canvas(TARGET, pagesize=A4)
line = 1
page = 0
while line <= ROWS:
    page += 1
    c.setFont("LiberationSans", 14.25)
    c.drawString(MARGIN + 2 * PX, HEIGHT - MARGIN - 19 * PX, "Протокол поверки, страница %d" % page)
    c.setFont("LiberationSans", 9.75)
    for r in range(PER_PAGE):
        if line > ROWS:
            break
        texts = [str(line), "Счётчик № %d" % (99999 + line), str(line % 97), "%d %%" % (line % 89)]
        draw_row(c, 80 + r * 24, texts)
        line += 1
    c.showPage()
c.save()
