/*
 * Draws the preview's tool-bar images in code instead of loading them from files. A table, built
 * once, maps each image index to a function that paints on a 16-unit grid. PreviewIcon runs that
 * function at scale 1 and scale 2 and puts both pixmaps into one icon, so high-density screens get
 * a sharp version. An index missing from the table gives an empty icon. OrientationPicture draws a
 * separate 32 x 32 picture of a sheet with a folded corner.
 */
#include "preview/preview_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

#include <functional>
#include <map>

namespace {

// Colours shared by every drawing: ink for outlines, paper for sheet fills and accent for
// highlights.
const QColor kInk(0x30, 0x3a, 0x48);
const QColor kPaper(0xfb, 0xfb, 0xf8);
const QColor kAccent(0x2a, 0x6f, 0xb8);

// Callers pass rectangles on .5 coordinates, so the antialiased 1-unit pen covers whole pixels
// instead of blurring across two.
void page(QPainter& p, QRectF r)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawRect(r);
}

// A triangle pointing left or right. With bar set, a 2-unit stop line is added at the outer edge:
// x 3 to 5 for the left arrow, x 11 to 13 for the right one.
void arrow(QPainter& p, bool left, bool bar)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    QPolygonF tri;
    if (left)
        tri << QPointF(11, 3) << QPointF(11, 13) << QPointF(5, 8);
    else
        tri << QPointF(5, 3) << QPointF(5, 13) << QPointF(11, 8);
    p.drawPolygon(tri);
    if (bar)
        p.drawRect(left ? QRectF(3, 3, 2, 10) : QRectF(11, 3, 2, 10));
}

// A sign of 0 draws a plain lens. Any other sign adds the accent's horizontal stroke. Only a
// positive sign also adds the vertical stroke that makes a plus.
void magnifier(QPainter& p, int sign)
{
    p.setPen(QPen(kInk, 1.6));
    p.setBrush(kPaper);
    p.drawEllipse(QRectF(2, 2, 9, 9));
    p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
    if (sign != 0) {
        p.setPen(QPen(kAccent, 1.6));
        p.drawLine(QPointF(4.5, 6.5), QPointF(8.5, 6.5));
        if (sign > 0)
            p.drawLine(QPointF(6.5, 4.5), QPointF(6.5, 8.5));
    }
}

// Lines are 2.5 units apart. For example, lines(p, 3, 4, 3, 5) draws at y 4, 6.5 and 9, each from
// x 3 to x 8.
void lines(QPainter& p, double x, double y, int count, double width)
{
    p.setPen(QPen(kInk, 1));
    for (int i = 0; i < count; ++i)
        p.drawLine(QPointF(x, y + i * 2.5), QPointF(x + width, y + i * 2.5));
}

// A function-local static, so the table is built on the first call only. Indices 6 and 17 to 20
// have no entry and so get an empty icon.
const std::map<int, std::function<void(QPainter&)>>& painters()
{
    static const std::map<int, std::function<void(QPainter&)>> table = {
        {0, [](QPainter& p) { // open: a folder
             p.setPen(QPen(kInk, 1));
             p.setBrush(QColor(0xe8, 0xc0, 0x5a));
             p.drawPolygon(QPolygonF{{1.5, 4.5}, {6, 4.5}, {7.5, 6}, {14.5, 6}, {14.5, 13.5}, {1.5, 13.5}});
         }},
        {1, [](QPainter& p) { // save: a disk
             p.setPen(QPen(kInk, 1));
             p.setBrush(kAccent);
             p.drawRect(QRectF(1.5, 1.5, 13, 13));
             p.setBrush(kPaper);
             p.drawRect(QRectF(4.5, 1.5, 7, 5));
             p.drawRect(QRectF(3.5, 9.5, 9, 5));
         }},
        {2, [](QPainter& p) { // print: a printer with a sheet
             page(p, QRectF(4.5, 1.5, 7, 5));
             p.setBrush(QColor(0xb8, 0xbe, 0xc6));
             p.drawRect(QRectF(1.5, 6.5, 13, 6));
             page(p, QRectF(4.5, 10.5, 7, 4));
         }},
        {3, [](QPainter& p) { // export: a page with an arrow out
             page(p, QRectF(1.5, 1.5, 9, 13));
             p.setPen(QPen(kAccent, 2));
             p.drawLine(QPointF(6, 8), QPointF(14, 8));
             p.drawLine(QPointF(11, 5), QPointF(14, 8));
             p.drawLine(QPointF(11, 11), QPointF(14, 8));
         }},
        {4, [](QPainter& p) { magnifier(p, 0); }},
        {5, [](QPainter& p) { // thumbnails: four small pages
             for (int i = 0; i < 4; ++i)
                 page(p, QRectF(1.5 + (i % 2) * 7, 1.5 + (i / 2) * 7, 5, 6));
         }},
        {7, [](QPainter& p) { // page settings: a page with its margins
             page(p, QRectF(2.5, 1.5, 11, 13));
             p.setPen(QPen(kAccent, 1, Qt::DotLine));
             p.drawRect(QRectF(4.5, 3.5, 7, 9));
         }},
        {8, [](QPainter& p) { arrow(p, true, true); }},
        {9, [](QPainter& p) { arrow(p, true, false); }},
        {10, [](QPainter& p) { arrow(p, false, false); }},
        {11, [](QPainter& p) { arrow(p, false, true); }},
        {12, [](QPainter& p) { // outline: a tree
             p.setPen(QPen(kInk, 1));
             p.drawLine(QPointF(3.5, 3), QPointF(3.5, 12.5));
             p.drawLine(QPointF(3.5, 7.5), QPointF(7, 7.5));
             p.drawLine(QPointF(3.5, 12.5), QPointF(7, 12.5));
             p.setBrush(kAccent);
             p.drawRect(QRectF(1.5, 1.5, 4, 3));
             p.drawRect(QRectF(7.5, 6, 7, 3));
             p.drawRect(QRectF(7.5, 11, 7, 3));
         }},
        {13, [](QPainter& p) { // collapse all
             page(p, QRectF(2.5, 2.5, 11, 11));
             p.drawLine(QPointF(5, 8), QPointF(11, 8));
         }},
        {14, [](QPainter& p) { // expand all
             page(p, QRectF(2.5, 2.5, 11, 11));
             p.drawLine(QPointF(5, 8), QPointF(11, 8));
             p.drawLine(QPointF(8, 5), QPointF(8, 11));
         }},
        {15, [](QPainter& p) { magnifier(p, 1); }},
        {16, [](QPainter& p) { magnifier(p, -1); }},
        {21, [](QPainter& p) { // edit page: a page and a pencil
             page(p, QRectF(1.5, 1.5, 9, 13));
             lines(p, 3, 4, 3, 5);
             p.setPen(QPen(kAccent, 2.5));
             p.drawLine(QPointF(8, 13), QPointF(14, 7));
         }},
        {22, [](QPainter& p) { // full screen: four corners
             p.setPen(QPen(kInk, 1.5));
             p.drawPolyline(QPolygonF{{2, 6}, {2, 2}, {6, 2}});
             p.drawPolyline(QPolygonF{{10, 2}, {14, 2}, {14, 6}});
             p.drawPolyline(QPolygonF{{14, 10}, {14, 14}, {10, 14}});
             p.drawPolyline(QPolygonF{{6, 14}, {2, 14}, {2, 10}});
         }},
        {23, [](QPainter& p) { // e-mail: an envelope
             page(p, QRectF(1.5, 3.5, 13, 9));
             p.drawPolyline(QPolygonF{{1.5, 3.5}, {8, 9}, {14.5, 3.5}});
         }},
        {24, [](QPainter& p) { // PDF: a page with a red band
             page(p, QRectF(2.5, 1.5, 11, 13));
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(0xc0, 0x28, 0x28));
             p.drawRect(QRectF(1, 8, 14, 5));
         }},
    };
    return table;
}

} // namespace

QIcon PreviewIcon(int imageIndex)
{
    const auto it = painters().find(imageIndex);
    // A default QIcon is null, so a button still shows its text.
    if (it == painters().end())
        return {};
    QIcon icon;
    // Scale 2 gives a 32 x 32 pixmap, and painter.scale lets the same 16-unit coordinates fill it.
    // setDevicePixelRatio(2) then marks it as 16 logical pixels, so QIcon picks it on screens with
    // a ratio of 2.
    for (int scale : {1, 2}) {
        QPixmap pixmap(16 * scale, 16 * scale);
        // A new QPixmap's contents are undefined, so it is cleared to transparent before drawing.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        it->second(painter);
        // The painter is ended before the pixmap is changed and copied into the icon.
        painter.end();
        pixmap.setDevicePixelRatio(scale);
        icon.addPixmap(pixmap);
    }
    return icon;
}

QPixmap OrientationPicture(bool landscape)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Both sheets are centred in 32: portrait spans x 6.5 to 25.5 and y 2.5 to 29.5, and landscape
    // is the same sheet turned.
    const QRectF sheet = landscape ? QRectF(2.5, 7.5, 27, 19) : QRectF(6.5, 2.5, 19, 27);
    // The sheet with its top right corner folded over.
    const double fold = 6;
    QPolygonF outline;
    // Five points cut the top right corner. In portrait the corner (25.5, 2.5) is replaced by
    // (19.5, 2.5) and (25.5, 8.5).
    outline << sheet.topLeft() << QPointF(sheet.right() - fold, sheet.top()) << QPointF(sheet.right(), sheet.top() + fold)
            << sheet.bottomRight() << sheet.bottomLeft();
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawPolygon(outline);
    // The two inner edges of the folded flap.
    p.drawPolyline(QPolygonF() << QPointF(sheet.right() - fold, sheet.top())
                               << QPointF(sheet.right() - fold, sheet.top() + fold)
                               << QPointF(sheet.right(), sheet.top() + fold));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    font.setBold(true);
    p.setFont(font);
    p.setPen(kAccent);
    // The letter is centred in the sheet's rectangle and drawn upright in both orientations.
    p.drawText(sheet, Qt::AlignCenter, QStringLiteral("A"));
    return pixmap;
}
