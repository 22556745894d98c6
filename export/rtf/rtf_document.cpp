#include "export/rtf/rtf_document.h"

#include "core/class_info.h"
#include "core/color.h"
#include "core/date_time.h"
#include "core/exception.h"
#include "core/rounding.h"
#include "export/matrix/ie_matrix.h"
#include "export/rtf/rtf_picture.h"
#include "export/rtf/rtf_text.h"

#include <QHash>
#include <QIODevice>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {

// Twips per report pixel for the paper size, per millimetre for the margins,
// per report pixel for horizontal positions. Rows take 15 twips a pixel, and
// 14.5 from the section of the last page on (in a one-page document, all of
// them): the files written so far measure their rows so.
constexpr double PaperTwips = 15.02;
constexpr double MarginTwips = 56.48;
constexpr double HorizontalTwips = 15.05;
constexpr double RowTwips = 15;
constexpr double LastPageRowTwips = 14.5;
// The font and colour tables are broken into lines of at most this many
// characters, always between entries.
constexpr qsizetype TableLineLength = 254;
// Bytes gathered before they go to the device.
constexpr qsizetype FlushSize = 1 << 20;

QByteArray num(qint64 value)
{
    return QByteArray::number(value);
}

QByteArray rounded(double value)
{
    return num(RoundHalfEven(value));
}

class RtfWriter {
public:
    RtfWriter(const TfrxIEMatrix& matrix, const RtfDocumentOptions& options, QIODevice& out)
        : m_(matrix), o_(options), out_(out)
    {
    }

    void write()
    {
        gatherHiddenTexts();
        prePass();
        line("{\\rtf1\\ansi");
        writeTable("{\\fonttbl", fontEntries());
        writeTable("{\\colortbl;", colors_);
        writeInfo();
        sectionProperties(0);
        if (o_.HeaderFooterMode == hfPrint) {
            line("{\\header ");
            pass(Pass::Header);
            line("}");
            line("{\\footer ");
            pass(Pass::Footer);
            line("}");
        }
        pass(Pass::Body);
        line("}");
        flush();
    }

private:
    enum class Pass { Header, Footer, Body };

    void line(const QByteArray& text)
    {
        if (text.isEmpty())
            return;
        buffer_ += text;
        buffer_ += "\r\n";
        if (buffer_.size() >= FlushSize)
            flush();
    }

    void raw(const QByteArray& text)
    {
        buffer_ += text;
        if (buffer_.size() >= FlushSize)
            flush();
    }

    void flush()
    {
        if (buffer_.isEmpty())
            return;
        if (out_.write(buffer_) != buffer_.size())
            throw Exception(QStringLiteral("Cannot write the RTF file: %1").arg(out_.errorString()));
        buffer_.clear();
    }

    int colorIndex(TColor color)
    {
        const quint32 rgb = quint32(ColorToRGB(color));
        const QByteArray text = "\\red" + num(rgb & 0xFF) + "\\green" + num((rgb >> 8) & 0xFF) + "\\blue" +
                                num((rgb >> 16) & 0xFF) + ';';
        if (auto found = colorIndices_.constFind(text); found != colorIndices_.cend())
            return found.value();
        colors_.push_back(text);
        // Entry 0 is the automatic colour of the table's empty first entry.
        const int index = int(colors_.size());
        colorIndices_.insert(text, index);
        return index;
    }

    int fontIndex(const QString& name, int charset)
    {
        if (auto found = fontIndices_.constFind(name); found != fontIndices_.cend())
            return found.value();
        const int index = int(fonts_.size());
        fonts_.push_back({name, charset});
        fontIndices_.insert(name, index);
        return index;
    }

    std::vector<QByteArray> fontEntries() const
    {
        std::vector<QByteArray> entries;
        for (std::size_t i = 0; i < fonts_.size(); ++i)
            entries.push_back("{\\f" + num(qint64(i)) + "\\fcharset" + num(fonts_[i].charset) + ' ' +
                              RtfEncode(RtfEscape(fonts_[i].name)) + '}');
        return entries;
    }

    // A text under objects without a fill is seen through them on paper:
    // its lines go after those of the object covering its first cell.
    void gatherHiddenTexts() { hiddenTexts_ = m_.TextsSeenThrough(); }

    QStringList textOf(const TfrxIEMObject& object) const
    {
        auto hidden = hiddenTexts_.find(&object);
        return hidden == hiddenTexts_.end() ? object.Text : object.Text + hidden->second;
    }

    // Every colour and font the cells will name, so that the tables are
    // complete before the first cell.
    void prePass()
    {
        std::vector<const TfrxIEMStyle*> paperFonts;
        for (int i = 0; i < m_.EntryCount(); ++i) {
            TfrxIEMObject& object = *m_.EntryObject(i);
            object.Written = -1;
            const TfrxIEMStyle* style = object.Style;
            if (!style)
                continue;
            colorIndex(style->Color);
            colorIndex(style->FrameColor);
            if (!object.IsText)
                continue;
            colorIndex(style->Font.Color());
            // The paper shows no text and its style knows no character set:
            // its font joins the table after the texts' fonts, so that a face
            // the texts use is declared with the character set of their text.
            if (isPaper(&object))
                paperFonts.push_back(style);
            else
                fontIndex(style->Font.Name(), style->Charset);
            if (object.HasMarkup)
                markupText(object);
        }
        for (const TfrxIEMStyle* style : paperFonts)
            fontIndex(style->Font.Name(), style->Charset);
    }

    void writeTable(const QByteArray& opening, const std::vector<QByteArray>& entries)
    {
        QByteArray text = opening;
        for (const QByteArray& entry : entries) {
            if (text.size() + entry.size() > TableLineLength) {
                line(text);
                text.clear();
            }
            text += entry;
        }
        line(text + '}');
    }

    void writeInfo()
    {
        const DateTimeParts when = DecodeDateTime(o_.CreationTime);
        auto two = [](int value) { return QByteArray::number(value).rightJustified(2, '0'); };
        line("{\\info{\\title " + RtfEncode(RtfEscape(o_.Title)) + "}{\\author " + RtfEncode(RtfEscape(o_.Creator)) +
             "}{\\creatim\\yr" + QByteArray::number(when.year).rightJustified(4, '0') + "\\mo" + two(when.month) +
             "\\dy" + two(when.day) + "\\hr" + two(when.hour) + "\\min" + two(when.minute) + "}}");
    }

    void sectionProperties(int page)
    {
        const TfrxIEMPage* p = m_.PageAt(page);
        if (!p)
            return;
        line("\\pgwsxn" + rounded(p->Width * PaperTwips) + "\\pghsxn" + rounded(p->Height * PaperTwips) + "\\marglsxn" +
             rounded(p->LeftMargin * MarginTwips) + "\\margrsxn" + rounded(p->RightMargin * MarginTwips) +
             "\\margtsxn" + rounded(p->TopMargin * MarginTwips) + "\\margbsxn" +
             rounded(p->BottomMargin * MarginTwips));
        if (p->Orientation == poLandscape)
            line("\\lndscpsxn");
    }

    bool allowed(const TfrxIEMObject& object, Pass pass) const
    {
        switch (pass) {
        case Pass::Header: return object.InPageHeader;
        case Pass::Footer: return object.InPageFooter;
        case Pass::Body: break;
        }
        return o_.HeaderFooterMode == hfText || (!object.InPageHeader && !object.InPageFooter);
    }

    // The white paper laid under all objects, or a visible piece of it.
    bool isPaper(const TfrxIEMObject* object) const
    {
        const TfrxIEMObject* paper = m_.EntryObject(0);
        return object == paper || (object && object->Parent == paper);
    }

    // A row at a page boundary is the gap between two pages (the next page's
    // top margin) only when nothing but paper lies in it; with a small or no
    // top margin it is the next page's first row of content.
    bool onlyPaper(int row) const
    {
        for (int c = 0; c < m_.ColumnCount(); ++c) {
            const TfrxIEMObject* object = m_.CellObject(c, row);
            if (object && !isPaper(object))
                return false;
        }
        return true;
    }

    void pass(Pass which)
    {
        const int pages = m_.PageCount();
        double f = pages == 1 ? LastPageRowTwips : RowTwips;
        int page = 0;
        for (int r = 0; r + 1 < m_.RowCount(); ++r) {
            bool skip = false;
            // A page without objects ends where the one before it ends: each
            // page boundary passed gets its section, so no page is lost.
            while (which == Pass::Body && o_.ExportPageBreaks && page < pages &&
                   m_.RowPos(r) >= m_.PageAt(page)->BreakY) {
                line("\\pard\\sect");
                pageBreakBefore_ = true;
                ++page;
                if (page < pages)
                    sectionProperties(page);
                if (page == pages - 1)
                    f = LastPageRowTwips;
                skip = onlyPaper(r);
            }
            if (!skip)
                row(r, which, f, page);
        }
    }

    QByteArray borders(const TfrxIEMStyle* style)
    {
        if (!style)
            return {};
        QByteArray text;
        const QByteArray look = "\\brdrs\\brdrw" + rounded(double(style->FrameLineWidth) * 20) + "\\brdrcf" +
                                num(colorIndex(style->FrameColor)) +
                                (style->FrameStyle == fsDouble ? "\\brdrdb"
                                 : style->FrameStyle != fsSolid ? "\\brdrdashsm"
                                                                : "");
        const std::pair<TfrxFrameType, const char*> sides[] = {
            {ftTop, "\\clbrdrt"}, {ftLeft, "\\clbrdrl"}, {ftBottom, "\\clbrdrb"}, {ftRight, "\\clbrdrr"}};
        for (const auto& [side, word] : sides) {
            if (style->FrameTyp & side)
                text += word + look;
        }
        return text;
    }

    void row(int r, Pass which, double f, int page)
    {
        const qint64 h = RoundHalfEven((m_.RowPos(r + 1) - m_.RowPos(r)) * f);
        QByteArray definition = (o_.AutoSize ? "\\trrh" : "\\trrh-") + num(h) + "\\trgaph15";
        QByteArray contents;
        const TfrxIEMPage* p = m_.PageAt(page);
        // Cells end at their right edges measured from the left margin, where
        // the table starts; the objects' positions count from the paper's edge.
        // The grid itself starts at the leftmost object (the paper fill is
        // cropped there), so its first column is a column of content.
        const double x0 = double(RoundHalfEven((p ? p->LeftMargin : 0) * MarginTwips / HorizontalTwips));
        for (int c = 0; c + 1 < m_.ColumnCount(); ++c) {
            const int entry = m_.CellEntry(c, r);
            TfrxIEMObject* object = m_.EntryObject(entry);
            if (entry < 0 || !object || !allowed(*object, which) || object->Written == r + 1)
                continue;
            const TfrxIEMStyle* style = object->Style;
            const QByteArray cellx = "\\cltxlrtb\\cellx" + rounded((object->Right() - x0) * HorizontalTwips);
            if (object->Written == -1) {
                if (m_.EntrySpan(entry).SpanY > 1)
                    definition += "\\clvmgf";
                if (style && (quint32(style->Color) % 0x1000000) != 0xFFFFFF)
                    definition += "\\clcbpat" + num(colorIndex(style->Color));
                const TfrxVAlign valign = style ? style->VAlign : vaTop;
                definition += valign == vaBottom ? "\\clvertalb" : valign == vaCenter ? "\\clvertalc" : "\\clvertalt";
                definition += borders(style) + cellx;
                contents += object->IsText ? textCell(*object, f) : pictureCell(*object);
            } else {
                definition += "\\clvmrg" + borders(style) + cellx;
                contents += "{\\fs" + num(std::min<qint64>(h / 15, 20)) + "\\cell}";
            }
            object->Written = r + 1;
        }
        if (contents.isEmpty())
            return;
        // Readers that let a table run on across a section break start the
        // page of the new section at its first row this way; for the others
        // the row stands at the top of the page already and nothing changes.
        line("\\trowd" + definition + "\\pard\\intbl" + (pageBreakBefore_ ? "\\pagebb" : ""));
        pageBreakBefore_ = false;
        raw(contents);
        line("\\pard\\intbl{\\trowd" + definition + "\\row}");
    }

    QByteArray markupText(const TfrxIEMObject& object)
    {
        const TFont& font = object.Style->Font;
        return RtfMarkupText(RtfCellText(textOf(object).join(QStringLiteral("\r\n"))), font.Color(), font.Size(),
                             font.Style(), object.Style->Color, [this](TColor color) { return colorIndex(color); });
    }

    QByteArray textCell(const TfrxIEMObject& object, double f)
    {
        const TfrxIEMStyle* style = object.Style;
        if (!style)
            return "{\\cell}";
        const QString escaped = RtfCellText(textOf(object).join(QStringLiteral("\r\n")));
        const QByteArray text = object.HasMarkup ? markupText(object) : RtfEncode(escaped);

        QByteArray cell;
        switch (style->HAlign) {
        case haLeft: cell += "\\ql"; break;
        case haRight: cell += "\\qr"; break;
        case haCenter: cell += "\\qc"; break;
        case haBlock: cell += "\\qj"; break;
        }
        const TFont& font = style->Font;
        cell += "{\\f" + num(fontIndex(font.Name(), style->Charset)) + "\\fs" + num(qint64(font.Size()) * 2);
        if (font.HasStyle(fsItalic))
            cell += "\\i";
        if (font.HasStyle(fsBold))
            cell += "\\b";
        if (font.HasStyle(fsUnderline))
            cell += "\\ul";
        cell += "\\cf" + num(colorIndex(font.Color()));
        if (!escaped.trimmed().isEmpty()) {
            const qint64 s = RoundHalfEven(style->CharSpacing * 15);
            const double before = style->GapY + style->LineSpacing - 1;
            cell += "\\sb" + (before > 0 ? rounded(before * f) : QByteArray("0")) + "\\li" +
                    rounded(style->GapX / 2 * HorizontalTwips) + "\\fi" +
                    rounded(style->ParagraphGap * HorizontalTwips) + "\\expnd" + num(s / 5) + "\\expndtw" + num(s) +
                    "\\sl-" + rounded((font.Size() * 96.0 / 72 + style->LineSpacing) * f * 0.98) + "\\slmult0";
            if (style->WordBreak)
                cell += "\\hyphauto1\\hyphcaps1";
        }
        cell += ' ' + text + "\\cell}";
        return cell;
    }

    QByteArray pictureCell(const TfrxIEMObject& object)
    {
        QByteArray cell = o_.ExportPictures ? RtfPictureCell(object, o_.PictureType) : QByteArray();
        // The cell was declared in the row: without its content the cells
        // after it would slide one column to the left.
        return cell.isEmpty() ? QByteArray("{\\cell}") : cell;
    }

    struct Font {
        QString name;
        int charset;
    };

    const TfrxIEMatrix& m_;
    const RtfDocumentOptions& o_;
    QIODevice& out_;
    QByteArray buffer_;
    // A section break was written and no row since.
    bool pageBreakBefore_ = false;
    std::vector<Font> fonts_;
    QHash<QString, int> fontIndices_;
    std::vector<QByteArray> colors_;
    QHash<QByteArray, int> colorIndices_;
    std::unordered_map<const TfrxIEMObject*, QStringList> hiddenTexts_;
};

} // namespace

const EnumInfo& headerFooterModeEnum()
{
    static const EnumInfo e{QStringLiteral("TfrxHeaderFooterMode"),
                            {QStringLiteral("hfText"), QStringLiteral("hfPrint"), QStringLiteral("hfNone")}};
    return e;
}

void WriteRtfDocument(const TfrxIEMatrix& matrix, const RtfDocumentOptions& options, QIODevice& out)
{
    RtfWriter(matrix, options, out).write();
}
