#include "export/xls/xlsx_workbook.h"

#include "core/color.h"
#include "core/exception.h"
#include "core/format_settings.h"
#include "export/matrix/cell_number.h"
#include "export/matrix/ie_matrix.h"
#include "export/matrix/matrix_picture.h"
#include "export/xls/xlsxwriter_library.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <vector>

namespace {

constexpr double MaxRowHeight = 409;     // points: the most a row can be
constexpr int MaxCellText = 32767;       // characters a cell holds
constexpr int ShortCellText = 900;

// The workbook's own limit on manual breaks per sheet.
constexpr std::size_t MaxBreaks = LXW_BREAKS_MAX;

QString cut(const QString& text, int length)
{
    if (text.size() <= length)
        return text;
    if (text[length - 1].isHighSurrogate())
        --length;
    return text.left(length);
}

// The object's text as one cell holds it: lines joined by line feeds, no
// carriage returns, no trailing line feeds, no other control characters
// (the file format cannot carry them) and no broken surrogate pairs.
QString cellText(const QStringList& lines)
{
    const QString joined = lines.join(QLatin1Char('\n'));
    QString text;
    text.reserve(joined.size());
    for (qsizetype i = 0; i < joined.size(); ++i) {
        const QChar c = joined[i];
        if (c.isSurrogate()) {
            if (c.isHighSurrogate() && i + 1 < joined.size() && joined[i + 1].isLowSurrogate()) {
                text += c;
                text += joined[++i];
            }
            continue;
        }
        if (c.unicode() < 32 && c != u'\n' && c != u'\t')
            continue;
        text += c;
    }
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

lxw_color_t rgbOf(TColor color)
{
    const TColor rgb = color == clNone ? clWhite : ColorToRGB(color);
    return lxw_color_t(RedOf(rgb) << 16 | GreenOf(rgb) << 8 | BlueOf(rgb));
}

// The cell format of a numeric display format's pattern by its last letter
// and the digits after its point; empty for none.
QByteArray numberFormat(const QString& pattern)
{
    if (pattern.isEmpty())
        return {};
    const QChar last = pattern.back().toLower();
    const int decimals = PatternDecimals(pattern);
    switch (last.unicode()) {
    case u'd': return decimals > 0 ? "#." + QByteArray(decimals, '#') : QByteArray("#");
    case u'f': return decimals > 0 ? "0." + QByteArray(decimals, '0') : QByteArray("0");
    case u'm':
    case u'n': return decimals > 0 ? "#,##0." + QByteArray(decimals, '0') : QByteArray("#,##0");
    default: return {};
    }
}

class Writer {
public:
    Writer(const TfrxXLSExport& filter, TfrxIEMatrix& matrix, const TfrxXLSExport::PageSetup& setup,
           const QString& path)
        : filter_(filter), matrix_(matrix), setup_(setup), path_(path.toUtf8())
    {
    }

    ~Writer()
    {
        // A workbook given up half way is still closed, to free it; the
        // caller throws away what it wrote.
        if (workbook_)
            XlsxWriter().workbook_close(workbook_);
    }

    void write()
    {
        const int rows = matrix_.RowCount() - 1;
        const int columns = matrix_.ColumnCount() - 1;
        if (rows > int(LXW_ROW_MAX) || columns > int(LXW_COL_MAX))
            throw Exception(QStringLiteral("The report is too large for a workbook: %1 rows and %2 columns "
                                           "(a sheet holds at most %3 rows and %4 columns).")
                                .arg(rows)
                                .arg(columns)
                                .arg(LXW_ROW_MAX)
                                .arg(LXW_COL_MAX));
        if (!XlsxWriter().Error.isEmpty())
            throw Exception(XlsxWriter().Error);
        workbook_ = XlsxWriter().workbook_new(path_.constData());
        if (!workbook_)
            throw Exception(QStringLiteral("Cannot create the workbook \"%1\".").arg(QString::fromUtf8(path_)));
        sheet_ = XlsxWriter().workbook_add_worksheet(workbook_, nullptr);
        if (!sheet_)
            throw Exception(QStringLiteral("Cannot create the workbook's sheet."));
        // The grid on screen; printed grid lines stay off either way.
        XlsxWriter().worksheet_gridlines(sheet_,
                                         filter_.GridLines ? LXW_SHOW_SCREEN_GRIDLINES : LXW_HIDE_ALL_GRIDLINES);
        pageSetup();
        makeFormats();
        setRows();
        setColumns();
        seenThrough_ = matrix_.TextsSeenThrough();
        writeObjects();
        XlsxWriter().worksheet_activate(sheet_);
        lxw_workbook* workbook = std::exchange(workbook_, nullptr);
        const lxw_error saved = XlsxWriter().workbook_close(workbook);
        if (saved != LXW_NO_ERROR)
            throw Exception(QStringLiteral("Cannot save the workbook: %1")
                                .arg(QString::fromUtf8(XlsxWriter().lxw_strerror(saved))));
    }

private:
    static void check(lxw_error error, const char* what)
    {
        if (error != LXW_NO_ERROR)
            throw Exception(QStringLiteral("Cannot write the workbook (%1): %2")
                                .arg(QString::fromLatin1(what), QString::fromUtf8(XlsxWriter().lxw_strerror(error))));
    }

    void pageSetup()
    {
        // The margins come in points; the workbook keeps inches.
        XlsxWriter().worksheet_set_margins(sheet_, setup_.Left / 72, setup_.Right / 72, setup_.Top / 72,
                                           setup_.Bottom / 72);
        if (setup_.Orientation == poLandscape)
            XlsxWriter().worksheet_set_landscape(sheet_);
        else
            XlsxWriter().worksheet_set_portrait(sheet_);
    }

    void makeFormats()
    {
        plain_ = XlsxWriter().workbook_add_format(workbook_);
        XlsxWriter().format_set_text_wrap(plain_);
    }

    // The cell format of matrix style n with the frame sides given: an
    // object's frame is drawn round the cells it covers, so an inner cell of
    // a wide or tall object carries only the sides on the object's outline.
    lxw_format* styleFormat(int n, TfrxFrameTypes sides)
    {
        lxw_format*& format = formats_[{n, int(sides)}];
        if (format)
            return format;
        const TfrxIEMStyle& style = *matrix_.StyleAt(n);
        format = XlsxWriter().workbook_add_format(workbook_);
        // Every cell wraps its text, as the sheet is set up to.
        XlsxWriter().format_set_text_wrap(format);
        const QByteArray fontName = style.Font.Name().toUtf8();
        XlsxWriter().format_set_font_name(format, fontName.constData());
        XlsxWriter().format_set_font_size(format, style.Font.Size());
        XlsxWriter().format_set_font_color(format, rgbOf(style.Font.Color()));
        if (style.Font.HasStyle(fsBold))
            XlsxWriter().format_set_bold(format);
        if (style.Font.HasStyle(fsItalic))
            XlsxWriter().format_set_italic(format);
        if (style.Font.HasStyle(fsUnderline))
            XlsxWriter().format_set_underline(format, LXW_UNDERLINE_SINGLE);
        // The per-object writer always fills; the batched one leaves
        // white and no colour to the sheet.
        if (!filter_.FastExport || (style.Color != clNone && style.Color != clWhite))
            XlsxWriter().format_set_bg_color(format, rgbOf(style.Color));
        static const uint8_t horizontal[] = {LXW_ALIGN_LEFT, LXW_ALIGN_RIGHT, LXW_ALIGN_CENTER, LXW_ALIGN_JUSTIFY};
        static const uint8_t vertical[] = {LXW_ALIGN_VERTICAL_TOP, LXW_ALIGN_VERTICAL_BOTTOM,
                                           LXW_ALIGN_VERTICAL_CENTER};
        XlsxWriter().format_set_align(format, horizontal[style.HAlign]);
        XlsxWriter().format_set_align(format, vertical[style.VAlign]);
        if (filter_.FastExport) {
            if (style.Rotation >= 1 && style.Rotation <= 90)
                XlsxWriter().format_set_rotation(format, int16_t(style.Rotation));
            else if (style.Rotation >= 270 && style.Rotation <= 359)
                XlsxWriter().format_set_rotation(format, int16_t(style.Rotation - 360));
        }
        if (sides & ftLeft)
            XlsxWriter().format_set_left(format, LXW_BORDER_THIN);
        if (sides & ftRight)
            XlsxWriter().format_set_right(format, LXW_BORDER_THIN);
        if (sides & ftTop)
            XlsxWriter().format_set_top(format, LXW_BORDER_THIN);
        if (sides & ftBottom)
            XlsxWriter().format_set_bottom(format, LXW_BORDER_THIN);
        if (style.DisplayFormat.Kind == fkNumeric) {
            const QByteArray pattern = numberFormat(style.DisplayFormat.FormatStr);
            if (!pattern.isEmpty())
                XlsxWriter().format_set_num_format(format, pattern.constData());
        }
        return format;
    }

    lxw_format* formatOf(const TfrxIEMObject& object)
    {
        if (!filter_.ExportStyles || object.StyleIndex < 0 || object.StyleIndex >= matrix_.StyleCount())
            return plain_;
        return styleFormat(object.StyleIndex, matrix_.StyleAt(object.StyleIndex)->FrameTyp);
    }

    // The format of the cell (row, column) of an object covering `span`
    // unmerged.
    lxw_format* formatAt(const TfrxIEMObject& object, const TfrxIEMSpan& span, int row, int column)
    {
        if (!filter_.ExportStyles || object.StyleIndex < 0 || object.StyleIndex >= matrix_.StyleCount())
            return plain_;
        TfrxFrameTypes sides = matrix_.StyleAt(object.StyleIndex)->FrameTyp;
        if (column != span.X)
            sides &= ~ftLeft;
        if (column != span.X + span.SpanX - 1)
            sides &= ~ftRight;
        if (row != span.Y)
            sides &= ~ftTop;
        if (row != span.Y + span.SpanY - 1)
            sides &= ~ftBottom;
        return styleFormat(object.StyleIndex, sides);
    }

    // Heights of the rows and the manual breaks where pages end. The rows
    // of a page are followed by the empty gap row that starts the next one;
    // the break stands below that gap, above the next page's first row of
    // content. Without empty rows (continuous sheets) the gap is gone and
    // the break comes right after the page's last row.
    void setRows()
    {
        std::vector<lxw_row_t> breaks;
        // Each height with how many rows have it and the first of them, for
        // the batched writer's dominant height (a tie goes to the earlier).
        std::map<double, std::pair<int, int>> heights;
        int page = 0;
        for (int q = 1; q < matrix_.RowCount(); ++q) {
            const double delta = matrix_.RowPos(q) - matrix_.RowPos(q - 1);
            double height = delta / 1.315;
            if (filter_.FastExport)
                height = std::nearbyint(height * 4) / 4;
            else
                height = std::min(height, MaxRowHeight);
            if (height > 0)
                check(XlsxWriter().worksheet_set_row(sheet_, lxw_row_t(q - 1), std::min(height, MaxRowHeight), nullptr),
                      "setting a row height");
            auto& counted = heights.try_emplace(height, 0, q).first->second;
            ++counted.first;
            if (filter_.PageBreaks && page < matrix_.PageCount() && matrix_.PageAt(page)->BreakY <= matrix_.RowPos(q)) {
                ++page;
                // A break names the first row below it; one after the last
                // row would stand below everything and is left out.
                const int below = rowIsEmpty(q) ? q + 1 : q;
                if (below + 1 < matrix_.RowCount() && breaks.size() < MaxBreaks)
                    breaks.push_back(lxw_row_t(below));
            }
        }
        // The batched writer sets the most frequent height on the whole
        // run of rows down to the one below the grid, and only the other
        // heights row by row: that row below keeps the dominant height
        // (when the sheet has room for it).
        if (filter_.FastExport && !heights.empty() && lxw_row_t(matrix_.RowCount() - 1) < LXW_ROW_MAX) {
            const auto dominant = std::max_element(heights.begin(), heights.end(), [](const auto& a, const auto& b) {
                return a.second.first < b.second.first ||
                       (a.second.first == b.second.first && a.second.second > b.second.second);
            });
            if (dominant->first > 0)
                check(XlsxWriter().worksheet_set_row(sheet_, lxw_row_t(matrix_.RowCount() - 1),
                                        std::min(dominant->first, MaxRowHeight), nullptr),
                      "setting a row height");
        }
        if (!breaks.empty()) {
            breaks.push_back(0);
            check(XlsxWriter().worksheet_set_h_pagebreaks(sheet_, breaks.data()), "setting page breaks");
        }
    }

    bool rowIsEmpty(int row) const
    {
        for (int x = 0; x + 1 < matrix_.ColumnCount(); ++x) {
            if (matrix_.CellEntry(x, row) >= 0)
                return false;
        }
        return true;
    }

    void setColumns()
    {
        for (int c = 1; c < matrix_.ColumnCount(); ++c) {
            const double width = (matrix_.ColumnPos(c) - matrix_.ColumnPos(c - 1)) / 8;
            if (width > 0 && width < 256)
                check(XlsxWriter().worksheet_set_column(sheet_, lxw_col_t(c - 1), lxw_col_t(c - 1), width, nullptr),
                      "setting a column width");
        }
    }

    void writeObjects()
    {
        for (int y = 0; y + 1 < matrix_.RowCount(); ++y) {
            for (int x = 0; x + 1 < matrix_.ColumnCount(); ++x) {
                const int entry = matrix_.CellEntry(x, y);
                if (entry < 0)
                    continue;
                TfrxIEMObject* object = matrix_.EntryObject(entry);
                if (object->Written)
                    continue;
                object->Written = 1;
                const TfrxIEMSpan span = matrix_.EntrySpan(entry);
                if (object->IsText) {
                    writeText(*object, span);
                } else {
                    // The batched writer gives a picture's cells the
                    // object's look as well: the picture is drawn without
                    // its frame, which the cells' borders carry.
                    if (filter_.FastExport) {
                        lxw_format* format = lookOfCells(*object, span);
                        check(XlsxWriter().worksheet_write_blank(sheet_, lxw_row_t(span.Y), lxw_col_t(span.X), format),
                              "writing a cell");
                    }
                    insertPicture(*object, span);
                }
            }
        }
    }

    // Merges the cells an object covers when asked and gives them its
    // look; the format of its first cell, which holds its value.
    lxw_format* lookOfCells(const TfrxIEMObject& object, const TfrxIEMSpan& span)
    {
        const auto row = lxw_row_t(span.Y);
        const auto column = lxw_col_t(span.X);
        const auto lastRow = lxw_row_t(span.Y + span.SpanY - 1);
        const auto lastColumn = lxw_col_t(span.X + span.SpanX - 1);
        const bool spans = span.SpanX > 1 || span.SpanY > 1;
        lxw_format* format = plain_;
        if (spans && filter_.MergeCells) {
            // A merged range draws its frame from its cells' sides on the
            // outline; readers that look at the first cell alone find the
            // whole frame there.
            format = formatOf(object);
            check(XlsxWriter().worksheet_merge_range(sheet_, row, column, lastRow, lastColumn, "", format),
                  "merging cells");
        } else {
            // Unmerged, the cells the object covers still take its look,
            // but the frame runs round the outline only, not between them.
            format = formatAt(object, span, span.Y, span.X);
            if (spans && format != plain_) {
                for (lxw_row_t r = row; r <= lastRow; ++r)
                    for (lxw_col_t c = column; c <= lastColumn; ++c)
                        check(XlsxWriter().worksheet_write_blank(sheet_, r, c, formatAt(object, span, int(r), int(c))),
                              "writing a cell");
            }
        }
        return format;
    }

    void writeText(const TfrxIEMObject& object, const TfrxIEMSpan& span)
    {
        const auto row = lxw_row_t(span.Y);
        const auto column = lxw_col_t(span.X);
        lxw_format* format = lookOfCells(object, span);
        QStringList lines = object.Text;
        // A text under this one, which has no fill, is seen through it on paper.
        if (const auto under = seenThrough_.find(&object); under != seenThrough_.end()) {
            if (!lines.isEmpty() && lines.last().isEmpty())
                lines.removeLast();
            lines += under->second;
        }
        QString text = cellText(lines);
        if (!filter_.FastExport || filter_.TruncateLongTexts)
            text = cut(text, ShortCellText);
        text = cut(text, MaxCellText);
        const bool asText = filter_.FastExport && filter_.AsText;
        if (!asText && object.Style && object.Style->DisplayFormat.Kind == fkNumeric) {
            if (const auto value = ParseCellNumber(text, SeparatorsOf(object.Style->DisplayFormat))) {
                check(XlsxWriter().worksheet_write_number(sheet_, row, column, *value, format), "writing a number");
                return;
            }
        }
        if (text.isEmpty()) {
            check(XlsxWriter().worksheet_write_blank(sheet_, row, column, format), "writing a cell");
            return;
        }
        const QByteArray utf8 = text.toUtf8();
        check(XlsxWriter().worksheet_write_string(sheet_, row, column, utf8.constData(), format), "writing a text");
    }

    void insertPicture(const TfrxIEMObject& object, const TfrxIEMSpan& span)
    {
        // The workbook takes bitmaps: a recorded drawing is rasterised here.
        const EncodedPicture picture = EncodeMatrixPicture(object, gpPNG);
        if (picture.IsNull() || object.Width <= 0)
            return;
        QBuffer buffer;
        buffer.setData(picture.Bytes);
        buffer.open(QIODevice::ReadOnly);
        const QSize size = QImageReader(&buffer).size();
        if (size.isEmpty())
            return;
        lxw_image_options options{};
        options.x_offset = 1;
        options.y_offset = 1;
        // The picture spans the object's size in points over 1.38, on a
        // sheet of 96 pixels an inch.
        options.x_scale = object.Width / 1.38 * 96 / 72 / size.width();
        options.y_scale = object.Height / 1.38 * 96 / 72 / size.height();
        const QByteArray description = object.Name.toUtf8();
        options.description = const_cast<char*>(description.constData());
        check(XlsxWriter().worksheet_insert_image_buffer_opt(sheet_, lxw_row_t(span.Y), lxw_col_t(span.X),
                                                reinterpret_cast<const unsigned char*>(picture.Bytes.constData()),
                                                std::size_t(picture.Bytes.size()), &options),
              "inserting a picture");
    }

    const TfrxXLSExport& filter_;
    TfrxIEMatrix& matrix_;
    const TfrxXLSExport::PageSetup& setup_;
    const QByteArray path_;
    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* plain_ = nullptr;
    std::map<std::pair<int, int>, lxw_format*> formats_;
    // Texts hidden under objects without a fill, by the object whose cell shows them.
    std::unordered_map<const TfrxIEMObject*, QStringList> seenThrough_;
};

} // namespace

void WriteXlsxWorkbook(const TfrxXLSExport& filter, TfrxIEMatrix& matrix, const TfrxXLSExport::PageSetup& setup,
                       const QString& path)
{
    Writer(filter, matrix, setup, path).write();
}
