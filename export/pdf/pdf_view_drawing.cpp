// Each kind of view drawn into the page's content stream: texts as glyph
// runs of the document's fonts, lines, shapes and check marks as paths,
// every other view as a JPEG picture.
#include "export/pdf/pdf_writer.h"

#include "core/exception.h"
#include "core/rounding.h"
#include "platform/font_service.h"
#include "platform/painter_canvas.h"
#include "report/check_box_view.h"
#include "report/line_view.h"
#include "report/memo_view.h"
#include "report/shape_view.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

using namespace PdfSyntax;

namespace {

// Slant of a face drawn italic without an italic file, as the preview slants it.
constexpr double SyntheticSlant = 0.2;

// A text without a font colour is written in black: a text object shows its
// text in the PDF whatever its font colour says.
TColor textColor(const CanvasFont& font)
{
    return font.Color == clNone ? clBlack : font.Color;
}

} // namespace

// Finds the document font for a canvas font. Families with only plain faces map every style to 0;
// others keep only bold and italic, as underline and strike-out are drawn as rules. The last font
// returned is tried first with a case-sensitive name, then the list with a case-insensitive one; a
// new font is appended.
TfrxPDFFont& TfrxPDFExport::Writer::fontFor(const CanvasFont& canvasFont)
{
    const TFontStyles style =
        TfrxPDFFont::HasOnlyPlainFaces(canvasFont.Name) ? TFontStyles(0) : canvasFont.Style & (fsBold | fsItalic);
    if (lastFont && lastFont->Style() == style && lastFont->Name() == canvasFont.Name)
        return *lastFont;
    for (const auto& font : fonts) {
        if (font->Style() == style && font->Name().compare(canvasFont.Name, Qt::CaseInsensitive) == 0) {
            lastFont = font.get();
            return *font;
        }
    }
    fonts.push_back(std::make_unique<TfrxPDFFont>(canvasFont.Name, style, canvasFont.Charset));
    // The resource name is the font's index in the list: the third font made is /F2.
    fonts.back()->ResourceName = "/F" + QByteArray::number(int(fonts.size()) - 1);
    lastFont = fonts.back().get();
    return *fonts.back();
}

// Strokes the sides a frame's Typ selects around a box in PDF points, y1 being the top and y2 the
// bottom; nothing when Typ is 0 or the frame has no colour.
void TfrxPDFExport::Writer::frameRule(const TfrxFrame& frame, double x1, double y1, double x2, double y2)
{
    if (frame.Typ == 0 || frame.Color() == clNone)
        return;
    PdfContentStream& s = content;
    const TfrxFrameLine& top = frame.TopLine();
    // A cell framed all round in one line is one rectangle: a quarter of
    // the operators, and the corners join instead of butting.
    if ((frame.Typ & 15) == 15) {
        bool same = true;
        // Only four sides alike in colour, width and style qualify, and only a solid one below; a
        // dashed frame goes side by side.
        for (const TfrxFrameLine* line : {&frame.RightLine(), &frame.BottomLine(), &frame.LeftLine()})
            same = same && line->Color == top.Color && line->Width == top.Width && line->Style == top.Style;
        const QByteArray dash = dashPattern(top.Style, top.Width);
        if (same && dash == "[] 0 d") {
            content.setStroke(top.Color);
            content.setDash(dash);
            // Frame widths are in pixels at 96 per inch; times 0.75 they are points.
            content.setWidth(top.Width * 0.75);
            // re takes the bottom-left corner and the size: x1, y2, width x2 - x1 and height y1 -
            // y2.
            appendOp(s, {x1, y2, x2 - x1, y1 - y2}, "re");
            s += "S\r\n";
            return;
        }
    }
    // Each side sets its own colour, dash and width before its move and line, so sides of
    // different looks mix in one frame.
    auto side = [&](const TfrxFrameLine& line, double ax, double ay, double bx, double by) {
        content.setStroke(line.Color);
        content.setDash(dashPattern(line.Style, line.Width));
        content.setWidth(line.Width * 0.75);
        appendOp(s, {ax, ay}, "m");
        appendOp(s, {bx, by}, "l");
        s += "S\r\n";
    };
    if (frame.Typ & ftTop)
        side(top, x1, y1, x2, y1);
    if (frame.Typ & ftRight)
        side(frame.RightLine(), x2, y1, x2, y2);
    if (frame.Typ & ftBottom)
        side(frame.BottomLine(), x1, y2, x2, y2);
    if (frame.Typ & ftLeft)
        side(frame.LeftLine(), x1, y1, x1, y2);
}

void TfrxPDFExport::Writer::drawLine(TfrxCustomLineView& line, double x1, double y1, double x2, double y2)
{
    const TfrxFrame& frame = line.Frame();
    const QByteArray color = colorText(frame.Color());
    PdfContentStream& s = content;
    // The line goes inside q/Q, so its dash, colour and width do not carry over to later content.
    s += "q" + Eol + dashPattern(frame.Style(), frame.Width()) + Eol + color + " RG" + Eol + num(frame.Width() * 0.75) +
         " w" + Eol + num(x1) + ' ' + num(y1) + " m" + Eol + num(x2) + ' ' + num(y2) + " l" + Eol + "S" + Eol;
    // A head runs back from the tip along the line by ArrowLength and out by ArrowWidth on each
    // side: tip (0,0) with the line from (100,0), ArrowLength 20 and ArrowWidth 8 gives points
    // (15,-6), (0,0), (15,6).
    auto arrow = [&](double tipX, double tipY, double fromX, double fromY) {
        const double length = line.ArrowLength * 0.75;
        const double width = line.ArrowWidth * 0.75;
        const double dx = tipX - fromX, dy = tipY - fromY;
        const double d = std::hypot(dx, dy);
        // A zero-length line has no direction, so no head is drawn.
        if (d <= 0)
            return;
        const double ux = dx / d, uy = dy / d;
        const double bx = tipX - ux * length, by = tipY - uy * length;
        const double px = -uy * width, py = ux * width;
        // The head is drawn solid whatever the line's dash.
        s += "[] 0 d" + Eol + num(bx + px) + ' ' + num(by + py) + " m" + Eol + num(tipX) + ' ' + num(tipY) + " l" + Eol +
             num(bx - px) + ' ' + num(by - py) + " l" + Eol;
        // A solid head is closed, filled in the line colour and stroked with round joins; an open
        // one is stroked as a V.
        if (line.ArrowSolid)
            s += "1 j" + Eol + color + " rg" + Eol + "b" + Eol;
        else
            s += "S" + Eol;
    };
    if (line.ArrowStart)
        arrow(x1, y1, x2, y2);
    if (line.ArrowEnd)
        arrow(x2, y2, x1, y1);
    s += "Q" + Eol;
}

// Builds one path per shape kind inside q/Q, then fills and strokes it or only strokes it.
void TfrxPDFExport::Writer::drawShape(TfrxShapeView& shape, double x1, double y1, double x2, double y2)
{
    const TfrxFrame& frame = shape.Frame();
    PdfContentStream& s = content;
    const bool filled = shape.Color != clNone;
    s += "q" + Eol + dashPattern(frame.Style(), frame.Width()) + Eol + colorText(frame.Color()) + " RG" + Eol +
         num(frame.Width() * 0.75) + " w" + Eol;
    // Diagonals are lines and take no fill colour.
    if (filled && shape.Shape != skDiagonal1 && shape.Shape != skDiagonal2)
        s += colorText(shape.Color) + " rg" + Eol;
    auto m = [&](double x, double y) { s += num(x) + ' ' + num(y) + " m" + Eol; };
    auto l = [&](double x, double y) { s += num(x) + ' ' + num(y) + " l" + Eol; };
    auto c = [&](double ax, double ay, double bx, double by, double cx, double cy) {
        s += num(ax) + ' ' + num(ay) + ' ' + num(bx) + ' ' + num(by) + ' ' + num(cx) + ' ' + num(cy) + " c" + Eol;
    };
    const double w = x2 - x1, h = y1 - y2; // y1 is the top in PDF coordinates
    bool stroked = false;
    switch (shape.Shape) {
    case skRectangle:
        s += num(x1) + ' ' + num(y2) + ' ' + Eol + num(w) + ' ' + num(h) + " re" + Eol;
        break;
    case skRoundRectangle: {
        // Curve 0 gives r = 7.48 and Curve 3 gives 11.22; r is then capped at half the width and
        // half the height, so a 10-by-6 box gets 3.
        double r = (shape.Curve == 0 ? 7.48 : shape.Curve * 3.74);
        r = std::min({r, w / 2, h / 2});
        // Each corner is one Bézier curve whose control points lie half a radius from the corner
        // along both sides.
        const double k = r / 2;
        m(x1 + r, y2);
        l(x2 - r, y2);
        c(x2 - k, y2, x2, y2 + k, x2, y2 + r);
        l(x2, y1 - r);
        c(x2, y1 - k, x2 - k, y1, x2 - r, y1);
        l(x1 + r, y1);
        c(x1 + k, y1, x1, y1 - k, x1, y1 - r);
        l(x1, y2 + r);
        c(x1, y2 + k, x1 + k, y2, x1 + r, y2);
        break;
    }
    case skEllipse: {
        const double rx = w / 2, ry = h / 2, cx = x1 + rx, cy = y2 + ry;
        // 0.5522847498 is the well-known factor for a quarter ellipse as one cubic curve; the four
        // curves run from the right-most point through top, left and bottom.
        const double kx = rx * 0.5522847498, ky = ry * 0.5522847498;
        m(x2, cy);
        c(x2, cy + ky, cx + kx, y1, cx, y1);
        c(cx - kx, y1, x1, cy + ky, x1, cy);
        c(x1, cy - ky, cx - kx, y2, cx, y2);
        c(cx + kx, y2, x2, cy - ky, x2, cy);
        break;
    }
    case skTriangle:
        // Apex at the top middle, base along the bottom; the path goes back to the apex rather
        // than closing with h.
        m((x1 + x2) / 2, y1);
        l(x2, y2);
        l(x1, y2);
        l((x1 + x2) / 2, y1);
        break;
    case skDiamond:
        m((x1 + x2) / 2, y1);
        l(x2, (y1 + y2) / 2);
        l((x1 + x2) / 2, y2);
        l(x1, (y1 + y2) / 2);
        l((x1 + x2) / 2, y1);
        break;
    case skDiagonal1:
        m(x1, y2);
        l(x2, y1);
        stroked = true;
        break;
    case skDiagonal2:
        m(x1, y1);
        l(x2, y2);
        stroked = true;
        break;
    }
    // Diagonals and shapes without a colour are only stroked; the others are filled with the shape
    // colour and stroked with the frame colour.
    s += QByteArray(stroked || !filled ? "S" : "B") + Eol + "Q" + Eol;
}

// Only a checked box draws anything: a tick as an open path, plus a rectangle when the frame has
// all four sides, painted together inside q/Q.
void TfrxPDFExport::Writer::drawCheckBox(TfrxCheckBoxView& box, double x1, double y1, double x2, double y2)
{
    if (!box.Checked)
        return;
    const TfrxFrame& frame = box.Frame();
    const double width = x2 - x1, height = y1 - y2;
    PdfContentStream& s = content;
    auto point = [&](double x, double y, const char* op) { s += num(x) + ' ' + num(y) + ' ' + op + Eol; };
    // The tick's line is twice the frame width in points: 1.5 is 2 times 0.75.
    s += "q" + Eol + "[] 0 d" + Eol + colorText(frame.Color()) + " RG" + Eol + num(frame.Width() * 1.5) + " w" + Eol;
    if (box.Color != clNone)
        s += colorText(box.Color) + " rg" + Eol;
    // The mark, in PDF coordinates: y grows upwards from the box's bottom.
    point(x1 + width / 8, y1 - height / 2, "m");
    // In a 40-by-40 box the tick runs from (5, top-20) down to (13.3, top-30) and up to (30,
    // top-5.7).
    point(x1 + width / 3, y1 - (height - height / 4), "l");
    point(x1 + width - width / 4, y1 - height / 7, "l");
    if ((frame.Typ & 15) == 15) {
        point(x1, y1, "m");
        point(x2, y1, "l");
        // With all four frame sides the mark gets a box around it, its bottom edge 3 points above
        // y2.
        point(x2, y2 + 3, "l");
        point(x1, y2 + 3, "l");
        point(x1, y1, "l");
    }
    s += QByteArray(box.Color == clNone ? "S" : "B") + Eol + "Q" + Eol;
}

// Renders any other view into an RGB bitmap, encodes it as JPEG, writes each distinct picture once
// as an image object and places it over the view's box, then draws the frame as vectors.
void TfrxPDFExport::Writer::drawPicture(TfrxView& view, double x1, double y1, double x2, double y2)
{
    if (view.Width() <= 0 || view.Height() <= 0)
        return;
    auto* memo = dynamic_cast<TfrxCustomMemoView*>(&view);
    const bool hatched = view.BrushStyle >= bsHorizontal;
    // Print-optimized output and memos render at three pixels per unit; hatched brushes stay at
    // one.
    const int scale = (f.PrintOptimized || memo) && !hatched ? 3 : 1;
    // One extra pixel per scale step on each axis: a 100-by-50 view at scale 3 gives 303 by 153
    // pixels.
    const int pixelsWide = scale + RoundHalfEvenToInt(scale * view.Width());
    const int pixelsHigh = scale + RoundHalfEvenToInt(scale * view.Height());
    // The 64-bit product keeps large sizes from overflowing int; beyond 100 million pixels the
    // export stops with an exception.
    if (qint64(pixelsWide) * pixelsHigh > 100'000'000)
        throw Exception(QStringLiteral("The object \"%1\" is too large for a picture").arg(view.Name()));
    QImage image(pixelsWide, pixelsHigh, QImage::Format_RGB888);
    image.fill(Qt::white);
    // The frame goes on as vector lines afterwards, so the picture has none.
    const TfrxFrame savedFrame = view.Frame();
    // Frame and shadow are switched off for the bitmap and restored after Draw returns or throws a
    // std::exception.
    view.Frame().Typ = 0;
    view.Frame().DropShadow = false;
    try {
        QPainter painter(&image);
        PainterCanvas canvas(painter, 96 * scale, 96 * scale);
        // The view is moved by its absolute position times the scale, so its top-left corner lands
        // on pixel (0, 0).
        view.Draw(canvas, scale, scale, -scale * view.AbsLeft(), -scale * view.AbsTop());
    } catch (const std::exception&) {
        // A view that fails to draw keeps what it drew.
    }
    view.Frame() = savedFrame;

    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(90);
        if (!writer.write(image))
            throw Exception(QStringLiteral("Cannot encode a picture: %1").arg(writer.errorString()));
    }
    // Identical pictures, such as a logo repeated on every page, share one image object: the MD5
    // of the JPEG is the cache key.
    const QByteArray digest = Md5(jpeg);
    auto cached = imageCache.find(digest);
    if (cached == imageCache.end()) {
        // The object number is reserved before encrypting, as the object key is derived from it.
        const int number = reserve();
        QByteArray data = protectedDoc ? security.Encrypt(number, jpeg) : jpeg;
        beginObject(number);
        write("<<" + Eol + "/Type /XObject" + Eol + "/Subtype /Image" + Eol + "/ColorSpace /DeviceRGB" + Eol +
              "/BitsPerComponent 8" + Eol + "/Filter /DCTDecode" + Eol + "/Width " + QByteArray::number(pixelsWide) +
              Eol + "/Height " + QByteArray::number(pixelsHigh) + Eol + "/Length " + QByteArray::number(data.size()) +
              Eol + ">>" + Eol + "stream" + Eol);
        write(data);
        write(Eol + "endstream" + Eol + "endobj" + Eol);
        // The cache keeps the picture's /Im index and its object number.
        cached = imageCache.emplace(digest, std::make_pair(imageCount++, number)).first;
        pageImages.push_back(cached->second);
    }
    // The image's unit square is scaled to the box: width, height and the bottom-left corner in
    // cm.
    content += "q" + Eol + num(x2 - x1) + " 0 0 " + num(y1 - y2) + ' ' + num(x1) + ' ' + num(y2) + " cm" + Eol + "/Im" +
               QByteArray::number(cached->second.first) + " Do" + Eol + "Q" + Eol;
    frameRule(view.Frame(), x1, y1, x2, y2);
}

// Resolves a run's face, pixels per em and document font; false for an empty run or a size of no
// pixels, and the caller skips such a run.
bool TfrxPDFExport::Writer::runFont(const TfrxPDFTextCanvas::Run& run, RunFont& result)
{
    if (run.Text.isEmpty())
        return false;
    const CanvasFont& font = run.Font;
    // Runs of a page come in long stretches of one font.
    if (!lastFace || font.Name != lastFaceName || font.Style != lastFaceStyle || font.Charset != lastFaceCharset) {
        lastFace = &FontService::Instance().Face(font.Name, font.Style, font.Charset);
        lastFaceName = font.Name;
        lastFaceStyle = font.Style;
        lastFaceCharset = font.Charset;
    }
    result.face = lastFace;
    result.ppem = lastFace->EmPixels(font.Height);
    if (result.ppem <= 0)
        return false;
    result.font = &fontFor(font);
    // Dividing by TextScale turns canvas pixels into view pixels; times 0.75 the size is in
    // points.
    result.size = result.ppem / TextScale * 0.75;
    return true;
}

void TfrxPDFExport::Writer::writeRun(const TfrxPDFTextCanvas::Run& run)
{
    RunFont rf;
    if (!runFont(run, rf))
        return;
    TfrxPDFFont& font = *rf.font;
    const FontFace& face = *rf.face;
    const int ppem = rf.ppem;
    // Run.Y is the cell's top; the baseline lies the face's ascent below it, in canvas pixels.
    const int baseline = face.Scaled(face.Ascent(), ppem);
    // Escapement is in tenths of a degree: 900 turns the text by 90 degrees.
    const double radians = run.Font.Escapement / 10.0 * std::numbers::pi / 180;
    const double cosT = std::cos(radians), sinT = std::sin(radians);
    // The baseline's start, turned with the text about the cell's corner.
    const double originX = (run.X + baseline * sinT) / TextScale;
    const double originY = (run.Y + baseline * cosT) / TextScale;
    const bool rtl = (run.Options & ETO_RTLREADING) != 0;

    const std::vector<TfrxPDFFont::Glyph>& glyphs = font.Shape(run.Text, rtl);
    std::vector<qint64>& pen = penScratch;
    // pen[i] is where UTF-16 unit i starts in canvas pixels and pen.back() is the run's width:
    // advances 10, 12 and 9 give 0, 10, 22 and 31.
    pen.assign(run.Advances.size() + 1, 0);
    for (size_t i = 0; i < run.Advances.size(); ++i)
        pen[i + 1] = pen[i] + run.Advances[i];
    const double total = double(pen.back());
    double natural = 0;
    bool ordered = !rtl;
    // natural sums the shaped widths; a cluster lower than the one before means the visual order
    // is not the logical one, which turns off placing by the canvas.
    for (size_t i = 0; i < glyphs.size(); ++i) {
        natural += glyphs[i].Shaped * ppem / 1000.0;
        if (i > 0 && glyphs[i].Cluster < glyphs[i - 1].Cluster)
            ordered = false;
    }
    // Left-to-right text puts every character where the preview puts it;
    // text with right-to-left runs keeps its shaped order and advances
    // across the extent the preview gives it: where a glyph's shaped advance
    // is not its width (kerning, a mark over its base), the difference is
    // written, as a reader moves on by the width.
    const bool syntheticBold = font.SyntheticBold(run.Font.Style);
    const double slant = font.SyntheticItalic(run.Font.Style) ? SyntheticSlant : 0;
    PdfContentStream& s = content;
    content.setFont(font, rf.size);
    content.setFill(textColor(run.Font));
    if (syntheticBold) {
        content.setStroke(textColor(run.Font));
        content.setDash(QByteArrayLiteral("[] 0 d"));
        content.setWidth(rf.size / 35);
        s += "2 Tr\r\n";
    }
    s += "BT\r\n";
    // Upright text without slant needs only a move; otherwise the matrix holds turn and slant:
    // slant 0.2 at 0 degrees gives 1 0 0.2 1 x y.
    if (cosT == 1 && sinT == 0 && slant == 0)
        appendOp(s, {X(originX), Y(originY)}, "Td");
    else
        appendOp(s, {cosT, sinT, slant * cosT - sinT, slant * sinT + cosT, X(originX), Y(originY)}, "Tm");
    std::string& shown = glyphScratch;
    shown.clear();
    shown += '[';
    bool adjusted = false;
    double cursor = ordered ? 0 : (rtl ? total - natural : 0);
    int lastCluster = -1;
    bool inHex = false;
    for (const TfrxPDFFont::Glyph& glyph : glyphs) {
        if (ordered && glyph.Cluster != lastCluster) {
            // Each new cluster is moved to the canvas's position for its first unit, the index
            // clamped to the text; at ppem 120, a cursor of 31.2 and a target of 33 write -15,
            // moving right by 15 thousandths of an em.
            const double target = double(pen[size_t(std::clamp(glyph.Cluster, 0, int(pen.size()) - 1))]);
            // Within half a pixel at 600 dots per inch the glyph's own advance
            // is kept: the difference cannot be seen, and every number written
            // makes the page longer.
            if (std::abs(target - cursor) >= 0.5) {
                if (inHex)
                    shown += '>';
                inHex = false;
                shown += ' ';
                appendNum(shown, -(target - cursor) * 1000.0 / ppem);
                shown += ' ';
                cursor = target;
                adjusted = true;
            }
        }
        lastCluster = glyph.Cluster;
        // Glyph numbers go as four hex digits into one <...> string until a number must come
        // between them.
        if (!inHex)
            shown += '<';
        inHex = true;
        appendHex4(shown, glyph.Id);
        cursor += glyph.Advance * ppem / 1000.0;
        // Text in shaped order keeps its shaped spacing: a glyph 600 wide shaped to 550 gets +50,
        // pulling the next glyph back by that much.
        if (!ordered && glyph.Shaped != glyph.Advance) {
            shown += "> ";
            inHex = false;
            appendNum(shown, double(glyph.Advance - glyph.Shaped));
            shown += ' ';
            cursor += (glyph.Shaped - glyph.Advance) * ppem / 1000.0;
            adjusted = true;
        }
    }
    if (inHex)
        shown += '>';
    // A line set at its own advances needs no array of positions.
    if (adjusted) {
        shown += "] TJ\r\n";
        s.append(shown.data(), qsizetype(shown.size()));
    } else {
        shown += " Tj\r\n";
        // Tj takes the bare string, so the leading bracket is left out.
        s.append(shown.data() + 1, qsizetype(shown.size()) - 1);
    }
    s += "ET\r\n";
    if (syntheticBold)
        s += "0 Tr\r\n";

    // Underline and strike-out are filled rectangles in the run's turned frame, as wide as the
    // run's canvas extent, at least one canvas pixel thick and centred on the face's position
    // below the baseline.
    auto rule = [&](int position, int thickness) {
        const int height = std::max(1, face.Scaled(thickness, ppem));
        const double top = (-face.Scaled(position, ppem) - height / 2) / TextScale * 0.75; // below the baseline, y down
        const double h = height / TextScale * 0.75;
        s += "q" + Eol + num(cosT) + ' ' + num(sinT) + ' ' + num(-sinT) + ' ' + num(cosT) + ' ' + num(X(originX)) + ' ' +
             num(Y(originY)) + " cm" + Eol + content.colorOf(textColor(run.Font)) + " rg" + Eol + "0.00 " + num(-(top + h)) +
             ' ' + num(total / TextScale * 0.75) + ' ' + num(h) + " re" + Eol + "f" + Eol + "Q" + Eol;
    };
    if (run.Font.Style & fsUnderline)
        rule(face.UnderlinePosition(), face.UnderlineThickness());
    if (run.Font.Style & fsStrikeOut)
        rule(face.StrikeoutPosition(), face.StrikeoutSize());
}

// Lays the memo out on the text canvas, then writes background, frame, ruled lines and runs in
// that order, clipped to the box grown by the frame width on every side.
void TfrxPDFExport::Writer::drawText(TfrxCustomMemoView& memo, double left, double top)
{
    const TfrxFrame& frame = memo.Frame();
    const double fw = frame.Width();
    double width = memo.Width(), height = memo.Height();
    const TColor fill = memo.Highlight().Active ? memo.Highlight().Color : memo.Color;
    const bool underlines = memo.Underlines && memo.Rotation() == 0;
    const TFont& underlineFont = memo.Highlight().Active ? memo.Highlight().Font() : memo.Font();
    // The rule step is the font size turned into 600-dpi pixels and rounded, back in view pixels,
    // plus the line spacing: 10-point text gives 83 before the division.
    const double underlineStep = RoundHalfEvenToInt(underlineFont.Size() * 600.0 / 72) / TextScale + memo.LineSpacing;

    // The layout first: the look of its first run is set before the
    // clipping group, where the next cell of the same look finds it.
    TfrxPDFTextCanvas& canvas = textCanvas;
    canvas.Clear();
    memo.Draw(canvas, TextScale, TextScale, 0, 0);

    PdfContentStream& s = content;
    auto clip = [&] {
        content.push();
        appendOp(s, {X(left - fw), Y(top + height + fw), (2 * fw + width) * 0.75, (2 * fw + height) * 0.75}, "re");
        s += "W\r\nn\r\n";
    };
    auto background = [&](double x1, double y1, double x2, double y2) {
        if (fill == clNone)
            return;
        content.setFill(fill);
        appendOp(s, {x1, y2, x2 - x1, y1 - y2}, "re");
        s += "f\r\n";
    };
    auto rules = [&](double x1, double x2) {
        if (!underlines || underlineStep <= 0)
            return;
        content.setStroke(frame.Color());
        content.setDash(QByteArrayLiteral("[] 0 d"));
        content.setWidth(fw * 0.75);
        // Only the rows on the paper are ruled: an object of a damaged file
        // may be a hundred million pixels tall.
        const double paperTop = -offsetY / 0.75, paperBottom = (pageHeight - offsetY) / 0.75;
        // The first rule lies one step below the text's top gap; rows above the paper are skipped
        // in whole steps, so the rules that remain keep the positions counted from the top.
        double y = top + memo.GapY - memo.LineSpacing + 1 + underlineStep;
        if (y < paperTop)
            y += std::floor((paperTop - y) / underlineStep) * underlineStep;
        for (const double end = std::min(top + height, paperBottom + underlineStep); y < end; y += underlineStep) {
            appendOp(s, {x1, Y(y)}, "m");
            appendOp(s, {x2, Y(y)}, "l");
            s += "S\r\n";
        }
    };

    if (frame.DropShadow) {
        // The shadow lies under the box and the frame, inside the clip.
        clip();
        // The box shrinks by the shadow width so that box and shadow together fill the view's
        // size.
        const double sw = frame.ShadowWidth;
        width -= sw;
        height -= sw;
        auto strip = [&](double l, double t, double r, double b) {
            content.setFill(frame.ShadowColor);
            content.setStroke(frame.ShadowColor);
            appendOp(s, {X(l), Y(b), (r - l) * 0.75, (b - t) * 0.75}, "re");
            s += "B\r\n";
        };
        // The right strip and the bottom strip, each moved by the shadow width.
        strip(left + width, top + sw, left + width + sw, top + height + sw);
        strip(left + sw, top + height, left + width + sw, top + height + sw);
        const double x1 = X(left), y1 = Y(top), x2 = X(left + width), y2 = Y(top + height);
        background(x1, y1, x2, y2);
        frameRule(frame, x1, y1, x2, y2);
        rules(x1, x2);
        for (const TfrxPDFTextCanvas::Run& run : canvas)
            writeRun(run);
        content.pop();
        return;
    }

    // Background and frame stay inside the clip, so they need none.
    const double x1 = X(left), y1 = Y(top), x2 = X(left + width), y2 = Y(top + height);
    background(x1, y1, x2, y2);
    frameRule(frame, x1, y1, x2, y2);
    bool drawn = false;
    for (const TfrxPDFTextCanvas::Run& run : canvas) {
        RunFont rf;
        if (runFont(run, rf)) {
            content.setFont(*rf.font, rf.size);
            content.setFill(textColor(run.Font));
            drawn = true;
            break;
        }
    }
    // When no run can be written and there are no rules, nothing more is needed and no clip is
    // opened.
    if (!drawn && !(underlines && underlineStep > 0))
        return;
    clip();
    rules(x1, x2);
    for (const TfrxPDFTextCanvas::Run& run : canvas)
        writeRun(run);
    content.pop();
}
