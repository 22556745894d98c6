/*
 * Draws text by placing each character itself with QPainter, at the x positions the layout
 * measured with the canvas's own font face, so the output holds real characters where the layout
 * put them. familyOf registers the face's font file with Qt once and caches the family name, so Qt
 * draws with the same file that produced the advances. TextOut resolves the face from the canvas
 * font, works out pixel size, baseline and per-character positions, then draws inside a saved
 * painter state. That state carries clip, offset, rotation and a shear for synthetic italic. It
 * then draws any underline and strike-out bars under the same transform.
 */
#include "printing/pdf_text_canvas.h"

#include "core/color.h"
#include "platform/bidi_order.h"
#include "platform/font_face.h"
#include "platform/font_service.h"

#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>

#include <numeric>
#include <vector>

namespace {

// The family under which Qt knows a font file, added once per file; Qt
// then draws with that very file, the one the layout measured.
QString familyOf(const FontFace& face)
{
    // Keyed by file path plus face index, because one file can hold several faces. A failed
    // registration stores the face's own family name, so the file is not added again on later
    // calls.
    static QHash<QString, QString> families;
    const QString key = face.FilePath() + QLatin1Char('#') + QString::number(face.FaceIndex());
    auto it = families.find(key);
    if (it == families.end()) {
        const int id = QFontDatabase::addApplicationFont(face.FilePath());
        const QStringList names = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        it = families.insert(key, names.isEmpty() ? face.FamilyName() : names.first());
    }
    return it.value();
}

} // namespace

void PdfTextCanvas::TextOut(int x, int y, int options, const TRect& clip, QStringView text, const int* advances)
{
    const CanvasFont& font = Font();
    // With no text or a clNone colour there is nothing to draw, and nothing on the painter is
    // changed.
    if (text.isEmpty() || font.Color == clNone)
        return;
    const FontFace& face = FontService::Instance().Face(font.Name, font.Style, font.Charset);
    const int ppem = face.EmPixels(font.Height);
    if (ppem <= 0)
        return;
    std::vector<int> natural;
    // With no advances given, the face's natural advances at this pixel size stand in, so later
    // code can always read one advance per UTF-16 unit.
    if (!advances) {
        natural.resize(size_t(text.size()));
        face.Advances(text, ppem, natural.data());
        advances = natural.data();
    }
    // y is the top of the text, so the ascent scaled to ppem gives the baseline's offset below it.
    const int baseline = face.Scaled(face.Ascent(), ppem);
    // The sum of all advances is the length of the underline and strike-out bars. It is summed in
    // 64 bits so long runs cannot overflow int.
    const qint64 total = std::accumulate(advances, advances + text.size(), qint64(0));
    // at holds one x offset per UTF-16 unit, indexed by logical position, with right-to-left
    // reading passed through when the option bit is set.
    const std::vector<qint64> at = VisualPositions(text, advances, (options & ETO_RTLREADING) != 0);

    QFont qfont(familyOf(face));
    qfont.setPixelSize(ppem);
    qfont.setBold((font.Style & fsBold) && !face.SyntheticBold());
    qfont.setItalic((font.Style & fsItalic) && !face.SyntheticItalic());
    qfont.setHintingPreference(QFont::PreferNoHinting);
    qfont.setKerning(false);

    painter_.save();
    // The clip is set before the translate, so it is in canvas coordinates. It intersects any clip
    // already on the painter instead of replacing it.
    if (options & ETO_CLIPPED)
        painter_.setClipRect(QRect(clip.Left, clip.Top, clip.Width(), clip.Height()),
                             painter_.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    painter_.translate(x, y);
    if (font.Escapement != 0)
        painter_.rotate(-font.Escapement / 10.0);
    if (face.SyntheticItalic()) {
        // The shear pivots on the baseline: x moves by -0.2 times the height above it, so the
        // baseline stays put and the tops of the glyphs lean right.
        painter_.translate(0, baseline);
        painter_.shear(-0.2, 0);
        painter_.translate(0, -baseline);
    }
    const QColor color = QColor::fromRgba(ColorToQRgb(font.Color));
    painter_.setFont(qfont);
    painter_.setPen(color);
    // Character by character at the layout's own advances: the positions
    // are the layout's, whatever Qt would have spaced them at.
    const int passes = face.SyntheticBold() ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        // The second pass of synthetic bold redraws everything shifted right by ppem/32 pixels, at
        // least 1. For example, ppem 40 shifts by 1 and ppem 96 by 3.
        const double shift = pass == 0 ? 0 : std::max(1, ppem / 32);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
            const qsizetype length = pair ? 2 : 1;
            // A surrogate pair is drawn as one string at the high half's position, and the low
            // half is skipped. Spaces draw nothing, but their advance is already in the positions.
            if (!text[i].isSpace())
                painter_.drawText(QPointF(at[size_t(i)] + shift, baseline), text.mid(i, length).toString());
            i += length - 1;
        }
    }
    auto rule = [&](int position, int thickness) {
        const int height = std::max(1, face.Scaled(thickness, ppem));
        // The position is measured up from the baseline, and the bar is centred on it. For
        // example, baseline 30, scaled position 4 and height 2 give a top of 25.
        const int top = baseline - face.Scaled(position, ppem) - height / 2;
        painter_.fillRect(QRect(0, top, int(total), height), color);
    };
    if (font.Style & fsUnderline)
        rule(face.UnderlinePosition(), face.UnderlineThickness());
    if (font.Style & fsStrikeOut)
        rule(face.StrikeoutPosition(), face.StrikeoutSize());
    painter_.restore();
}
