#!/usr/bin/python3
# The table of pdf_bench written with ReportLab: 1000 A4 pages, a title and
# 40 rows of four framed cells per page, in an embedded TrueType subset of
# Liberation Sans (the face "Arial" resolves to here). Prints time, peak
# memory and file size like pdf_bench.
import resource
import sys
import time

from reportlab.lib.pagesizes import A4
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

PAGES = 1000
ROWS = 40
FONT = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"

target = sys.argv[1] if len(sys.argv) > 1 else "/tmp/pdf_bench_reportlab.pdf"
start = time.perf_counter()
pdfmetrics.registerFont(TTFont("LiberationSans", FONT))
c = canvas.Canvas(target, pagesize=A4)
px = 0.75  # points per report pixel
margin = 10 * 72 / 25.4
height = A4[1]
columns = [(0, 80, False), (80, 318, False), (398, 160, True), (558, 160, True)]
row = 0
for p in range(PAGES):
    c.setFont("LiberationSans", 14)
    c.drawString(margin + 2 * px, height - margin - 17 * px, "Протокол поверки, страница %d" % (p + 1))
    c.setFont("LiberationSans", 10)
    for r in range(ROWS):
        top = height - margin - (40 + r * 24) * px
        texts = [str(row + 1), "Счётчик № %d" % (100000 + row), "%d,%02d" % (row % 97, row % 100),
                 "-0,%02d %%" % (row % 89)]
        for (left, width, right), text in zip(columns, texts):
            x = margin + left * px
            c.rect(x, top - 24 * px, width * px, 24 * px)
            if right:
                c.drawRightString(x + (width - 2) * px, top - 13 * px, text)
            else:
                c.drawString(x + 2 * px, top - 13 * px, text)
        row += 1
    c.showPage()
c.save()
elapsed = time.perf_counter() - start
import os
peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
print("ReportLab %s: %.2f s, peak memory %.0f MiB, file %.2f MiB" % (
    __import__("reportlab").Version, elapsed, peak, os.path.getsize(target) / 1048576))
