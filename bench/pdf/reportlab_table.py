#!/usr/bin/python3
# The table of pdf_bench written with ReportLab: 1000 A4 pages, a title and
# 40 rows of four framed cells per page, in an embedded TrueType subset of
# Liberation Sans (the face "Arial" resolves to here). Prints time, peak
# memory and file size like pdf_bench.
import os
import resource
import sys
import time

from reportlab.lib.pagesizes import A4
from reportlab.pdfgen import canvas

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from reportlab_grid import HEIGHT, MARGIN, PX, draw_row, register_font  # noqa: E402

PAGES = 1000
ROWS = 40

target = sys.argv[1] if len(sys.argv) > 1 else "/tmp/pdf_bench_reportlab.pdf"
start = time.perf_counter()
register_font()
c = canvas.Canvas(target, pagesize=A4)
row = 0
for p in range(PAGES):
    c.setFont("LiberationSans", 14)
    c.drawString(MARGIN + 2 * PX, HEIGHT - MARGIN - 17 * PX, "Протокол поверки, страница %d" % (p + 1))
    c.setFont("LiberationSans", 10)
    for r in range(ROWS):
        texts = [str(row + 1), "Счётчик № %d" % (100000 + row), "%d,%02d" % (row % 97, row % 100),
                 "-0,%02d %%" % (row % 89)]
        draw_row(c, 40 + r * 24, texts)
        row += 1
    c.showPage()
c.save()
elapsed = time.perf_counter() - start
peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
print("ReportLab %s: %.2f s, peak memory %.0f MiB, file %.2f MiB" % (
    __import__("reportlab").Version, elapsed, peak, os.path.getsize(target) / 1048576))
