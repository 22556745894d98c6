#!/usr/bin/python3
# The table of rows.fr3 written by ReportLab from the same rows: A4 pages
# with 10 mm margins, a title line of 80 report pixels, then 40 rows of four
# framed cells per page (24 pixels high), in an embedded TrueType subset of
# Liberation Sans (the face "Arial" resolves to here).
#   reportlab_rows.py ROWS [OUTPUT.pdf]
import sys

from reportlab.lib.pagesizes import A4
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

ROWS = int(sys.argv[1]) if len(sys.argv) > 1 else 40000
TARGET = sys.argv[2] if len(sys.argv) > 2 else "/tmp/rows_reportlab.pdf"
FONT = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"
PER_PAGE = 40

pdfmetrics.registerFont(TTFont("LiberationSans", FONT))
c = canvas.Canvas(TARGET, pagesize=A4)
px = 0.75  # points per report pixel
margin = 10 * 72 / 25.4
height = A4[1]
columns = [(0, 80, False), (80, 318, False), (398, 160, True), (558, 160, True)]
line = 1
page = 0
while line <= ROWS:
    page += 1
    c.setFont("LiberationSans", 14.25)
    c.drawString(margin + 2 * px, height - margin - 19 * px, "Протокол поверки, страница %d" % page)
    c.setFont("LiberationSans", 9.75)
    for r in range(PER_PAGE):
        if line > ROWS:
            break
        top = height - margin - (80 + r * 24) * px
        texts = [str(line), "Счётчик № %d" % (99999 + line), str(line % 97), "%d %%" % (line % 89)]
        for (left, width, right), text in zip(columns, texts):
            x = margin + left * px
            c.rect(x, top - 24 * px, width * px, 24 * px)
            if right:
                c.drawRightString(x + (width - 2) * px, top - 13 * px, text)
            else:
                c.drawString(x + 2 * px, top - 13 * px, text)
        line += 1
    c.showPage()
c.save()
