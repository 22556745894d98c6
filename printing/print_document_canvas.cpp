#include "printing/print_document_canvas.h"

#include "platform/font_face.h"

#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>

namespace {

// The family under which Qt knows a font file, added once per file; Qt
// then draws with that very file, the one the layout measured.
QString familyOf(const FontFace& face)
{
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

void PrintDocumentCanvas::DrawPlacedText(QPainter& painter, const PlacedText& run, QStringView text,
                                         const QColor& color)
{
    const CanvasFont& font = Font();
    QFont qfont(familyOf(run.face));
    qfont.setPixelSize(run.ppem);
    qfont.setBold((font.Style & fsBold) && !run.face.SyntheticBold());
    qfont.setItalic((font.Style & fsItalic) && !run.face.SyntheticItalic());
    qfont.setHintingPreference(QFont::PreferNoHinting);
    qfont.setKerning(false);
    painter.setFont(qfont);
    painter.setPen(color);
    // Character by character at the layout's own advances: the positions
    // are the layout's, whatever Qt would have spaced them at.
    const int passes = run.face.SyntheticBold() ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const double shift = pass == 0 ? 0 : std::max(1, run.ppem / 32);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
            const qsizetype length = pair ? 2 : 1;
            if (!text[i].isSpace())
                painter.drawText(QPointF(run.at[size_t(i)] + shift, run.baseline), text.mid(i, length).toString());
            i += length - 1;
        }
    }
}
