# What the two ReportLab peers share: the page geometry of the program's
# table reports (A4, 10 mm margins, report pixels of 0.75 pt) and one row of
# four framed cells, the last two right-aligned, in an embedded TrueType
# subset of Liberation Sans (the face "Arial" resolves to here).
from reportlab.lib.pagesizes import A4
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont

FONT = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"
PX = 0.75  # points per report pixel
MARGIN = 10 * 72 / 25.4
HEIGHT = A4[1]
COLUMNS = [(0, 80, False), (80, 318, False), (398, 160, True), (558, 160, True)]


def register_font():
    pdfmetrics.registerFont(TTFont("LiberationSans", FONT))


def draw_row(c, top_pixels, texts):
    """The four framed cells of a row whose top is `top_pixels` below the margin."""
    top = HEIGHT - MARGIN - top_pixels * PX
    for (left, width, right), text in zip(COLUMNS, texts):
        x = MARGIN + left * PX
        c.rect(x, top - 24 * PX, width * PX, 24 * PX)
        if right:
            c.drawRightString(x + (width - 2) * PX, top - 13 * PX, text)
        else:
            c.drawString(x + 2 * PX, top - 13 * PX, text)
