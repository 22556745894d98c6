/*
 * Exports a report as an XML spreadsheet workbook. While the report runs, StartExport creates the
 * matrix and opens the output, StartExportPage keeps the first page's margins and orientation,
 * ExportComponent places each view in the matrix, and EndExportPage adds a page record with the
 * page's name and PrintOnPreviousPage flag. EndExport then builds the matrix, and WorkbookWriter
 * writes the properties, optional styles and rows through a CachedStream. Rows are spread over
 * worksheets by the Split mode, and page ends inside a sheet become row breaks.
 */
#include "export/xml/xml_export.h"

#include "core/color.h"
#include "core/exception.h"
#include "export/matrix/cell_number.h"
#include "export/matrix/ie_matrix.h"
#include "export/matrix/sheet_names.h"
#include "export/xml/cached_stream.h"
#include "report/memo_view.h"
#include "report/report.h"
#include "report/view.h"
#include "resources/resources.h"

#include <QIODevice>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// Texts from the report in an XML text or attribute. Line feed and tab are
// kept as character references; carriage returns and the other control
// characters, which XML 1.0 cannot carry at all, are dropped.
QByteArray escaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case u'\n': out += QLatin1String("&#10;"); break;
        case u'\t': out += QLatin1String("&#9;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        default:
            // Line feed and tab were handled above, so every other code below 32, carriage return
            // included, is dropped here.
            if (c.unicode() < 32 || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
                break;
            // A pair is copied whole and i skips its low half; a lone low surrogate, or a high one
            // without a low one after it, is dropped.
            if (c.isSurrogate()) {
                // Only whole pairs are characters.
                if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                    out += c;
                    out += text[++i];
                }
                break;
            }
            out += c;
        }
    }
    // The XML declaration names no encoding, so readers take UTF-8, which this matches.
    return out.toUtf8();
}

QByteArray fixed2(double value)
{
    // Always two decimals with a dot, e.g. 50 gives "50.00".
    return QByteArray::number(value, 'f', 2);
}

QByteArray colorText(TColor color)
{
    // clNone has no colour of its own and is written as white.
    const TColor rgb = color == clNone ? clWhite : ColorToRGB(color);
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", RedOf(rgb), GreenOf(rgb), BlueOf(rgb));
    // snprintf fills seven characters plus the terminator into the eight-byte buffer; only the
    // seven are kept.
    return QByteArray(text, 7);
}

// The cell format of a numeric display format's pattern ("%2.2f", "%g", ...),
// by its last letter and the digits after its point.
QByteArray numberFormat(const QString& pattern)
{
    // The pattern must not be empty; hasNumberFormat checks that before this is called.
    const QChar last = pattern.back().toLower();
    const int decimals = PatternDecimals(pattern);
    // If PatternDecimals gives 2 for "%2.2f", tail is ".00" and the result is "0.00"; with 0
    // decimals, "%n" gives "#,##0".
    const QByteArray tail = decimals > 0 ? "." + QByteArray(decimals, '0') : QByteArray();
    switch (last.unicode()) {
    case u'f': return "0" + tail;
    case u'g': return "0.##";
    case u'm': return "#,##0.00";
    case u'n': return "#,##0" + tail;
    default: return "#,##0.00";
    }
}

bool hasNumberFormat(const TfrxIEMStyle& style)
{
    // A numeric kind with a non-empty pattern other than "%2.2n" is needed before a NumberFormat
    // element is written.
    return style.DisplayFormat.Kind == fkNumeric && !style.DisplayFormat.FormatStr.isEmpty()
           && style.DisplayFormat.FormatStr != QLatin1String("%2.2n");
}

// Writes the workbook: one element per line, lines ending with CR LF.
class WorkbookWriter {
public:
    WorkbookWriter(const TfrxXMLExport& filter, TfrxIEMatrix& matrix, CachedStream& out, double margins[4],
                   TPrinterOrientation orientation)
        : filter_(filter), matrix_(matrix), out_(out), orientation_(orientation)
    {
        for (int i = 0; i < 4; ++i)
            margins_[i] = margins[i];
    }

    void write()
    {
        // Taken before any row is written, because data() looks each written object up in it.
        seenThrough_ = matrix_.TextsSeenThrough();
        line("<?xml version=\"1.0\"?>");
        line("<?mso-application progid=\"Excel.Sheet\"?>");
        line("<?fr-application created=\"" + escaped(filter_.Creator) + "\"?>");
        line("<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"");
        line("xmlns:o=\"urn:schemas-microsoft-com:office:office\"");
        line("xmlns:x=\"urn:schemas-microsoft-com:office:excel\"");
        line("xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"");
        line("xmlns:html=\"http://www.w3.org/TR/REC-html40\">");
        writeProperties();
        line("<ExcelWorkbook xmlns=\"urn:schemas-microsoft-com:office:excel\">");
        line("<ProtectStructure>False</ProtectStructure>");
        line("<ProtectWindows>False</ProtectWindows>");
        line("</ExcelWorkbook>");
        if (filter_.ExportStyles)
            writeStyles();
        writeRows();
        line("</Workbook>");
        // Flushed here so that a failed final write raises Exception, which the CachedStream
        // destructor would not report.
        out_.Flush();
    }

private:
    void line(const QByteArray& text) { out_.Write(text + "\r\n"); }

    void writeProperties()
    {
        line("<DocumentProperties xmlns=\"urn:schemas-microsoft-com:office:office\">");
        // Without a report, the title and author stay empty and the version is written as "...".
        const TfrxReportOptions* options = filter_.Report ? &filter_.Report->ReportOptions() : nullptr;
        const QString title = options ? options->Name : QString();
        const QString author = options ? options->Author : QString();
        const QString version = options ? QStringLiteral("%1.%2.%3.%4").arg(options->VersionMajor, options->VersionMinor,
                                                                          options->VersionRelease, options->VersionBuild)
                                        : QStringLiteral("...");
        line("<Title>" + escaped(title) + "</Title>");
        line("<Author>" + escaped(author) + "</Author>");
        line("<Version>" + escaped(version) + "</Version>");
        line("</DocumentProperties>");
    }

    void writeStyles()
    {
        line("<Styles>");
        for (int n = 0; n < matrix_.StyleCount(); ++n) {
            const TfrxIEMStyle& style = *matrix_.StyleAt(n);
            // Style n gets the ID "s<n>", the same ID that writeRow gives a cell whose object has
            // StyleIndex n.
            line("<Style ss:ID=\"s" + QByteArray::number(n) + "\">");
            QByteArray font = "<Font ss:FontName=\"" + escaped(style.Font.Name()) + "\" ss:Size=\""
                              + QByteArray::number(style.Font.Size()) + "\" ss:Color=\"" + colorText(style.Font.Color())
                              + "\"";
            if (style.Font.HasStyle(fsBold))
                font += " ss:Bold=\"1\"";
            if (style.Font.HasStyle(fsItalic))
                font += " ss:Italic=\"1\"";
            if (style.Font.HasStyle(fsUnderline))
                font += " ss:Underline=\"Single\"";
            if (style.Font.HasStyle(fsStrikeOut))
                font += " ss:StrikeThrough=\"1\"";
            line(font + "/>");
            line("<Interior ss:Color=\"" + colorText(style.Color) + "\" ss:Pattern=\"Solid\"/>");
            static const char* const horizontal[] = {"Left", "Right", "Center", "Justify"};
            static const char* const vertical[] = {"Top", "Bottom", "Center"};
            // HAlign indexes the four-entry table and VAlign the three-entry table, so their
            // values must stay within those ranges.
            QByteArray alignment = QByteArray("<Alignment ss:Horizontal=\"") + horizontal[style.HAlign]
                                   + "\" ss:Vertical=\"" + vertical[style.VAlign] + "\" ss:WrapText=\""
                                   + (style.WordWrap ? "1" : "0") + "\"";
            // A rotation from 1 to 90 is written as it is, and one from 270 to 359 as a negative
            // angle, e.g. 300 becomes -60. Other angles, 0 included, get no Rotate attribute.
            if (style.Rotation >= 1 && style.Rotation <= 90)
                alignment += " ss:Rotate=\"" + QByteArray::number(style.Rotation) + "\"";
            else if (style.Rotation >= 270 && style.Rotation <= 359)
                alignment += " ss:Rotate=\"" + QByteArray::number(style.Rotation - 360) + "\"";
            line(alignment + "/>");
            line("<Borders>");
            struct Side {
                TfrxFrameType type;
                const char* position;
            };
            for (const Side side : {Side{ftLeft, "Left"}, Side{ftRight, "Right"}, Side{ftTop, "Top"},
                                    Side{ftBottom, "Bottom"}}) {
                // Only the sides whose bit is set in FrameTyp get a Border element, written in the
                // order left, right, top, bottom.
                if ((style.FrameTyp & side.type) == 0)
                    continue;
                // Any line width over 1 becomes weight 3, e.g. 1.5 gives 3 and 1 gives 1.
                line(QByteArray("<Border ss:Position=\"") + side.position
                     + "\" ss:LineStyle=\"Continuous\" ss:Weight=\"" + (style.FrameLineWidth > 1 ? "3" : "1")
                     + "\" ss:Color=\"" + colorText(style.FrameColor) + "\"/>");
            }
            line("</Borders>");
            if (hasNumberFormat(style))
                line("<NumberFormat ss:Format=\"" + escaped(QString::fromLatin1(numberFormat(style.DisplayFormat.FormatStr)))
                     + "\"/>");
            line("</Style>");
        }
        line("</Styles>");
    }

    // The rows, each on the worksheet of its page: the page counter follows
    // the page ends, the sheet's own row counter decides the rows-count
    // split, and only page ends give row breaks.
    void writeRows()
    {
        // RowCount counts row positions: row r runs from RowPos(r) to RowPos(r + 1), so the last
        // position only closes the last row.
        const int pageCount = matrix_.PageCount();
        const TfrxIEMPage* first = matrix_.PageAt(0);
        // The first sheet is opened before any row, named after the first page, or "UnnamedPage_0"
        // when there is no page or its name is empty.
        openSheet(first ? first->Name : QString());
        int page = 0;
        for (int r = 0; r + 1 < matrix_.RowCount(); ++r) {
            bool pageEnded = false;
            // The loop moves past every page whose break lies at or above the row's top, possibly
            // several at once, so page ends up at the page that holds row r.
            while (page < pageCount && matrix_.PageAt(page)->BreakY <= matrix_.RowPos(r)) {
                ++page;
                pageEnded = true;
            }
            // When the report stops, the rows so far are kept and the open sheet is still closed
            // below.
            if (filter_.Report && filter_.Report->Terminated())
                break;
            // rowsInSheet_ > 0 keeps a sheet from ever staying empty: the first row always goes
            // into the sheet that is open.
            if (rowsInSheet_ > 0 && startsNewSheet(page)) {
                closeSheet();
                // Under the rows-count split, page may equal pageCount, so no page record is read
                // there and the sheet gets an "UnnamedPage_<page>" name; the page modes reach this
                // only with a valid page.
                openSheet(filter_.Split == ssRowsCount ? QString() : matrix_.PageAt(page)->Name, page);
            } else if (pageEnded && rowsInSheet_ > 0 && page < pageCount) {
                // The number, counted from 1, of the page's first row in its sheet.
                if (breaks_.isEmpty() || breaks_.back() != rowsInSheet_ + 1)
                    breaks_.push_back(rowsInSheet_ + 1);
            }
            // writeRow reads rowsInSheet_ before it is counted up, to clip vertical merges to the
            // sheet.
            writeRow(r);
            ++rowsInSheet_;
        }
        closeSheet();
    }

    bool startsNewSheet(int page) const
    {
        // With RowsCount 100, the sheet is changed once 100 rows are in it. The page modes open a
        // new sheet when the page's name differs from the one the open sheet asked for, so
        // following pages with the same name share a sheet.
        switch (filter_.Split) {
        case ssRowsCount:
            return filter_.RowsCount() > 0 && rowsInSheet_ >= filter_.RowsCount();
        case ssRPages:
            return page < matrix_.PageCount() && matrix_.PageAt(page)->Name != sheetWanted_;
        case ssPrintOnPrev:
            // Besides this, the first page and a page printed on the previous one never start a
            // sheet.
            return page > 0 && page < matrix_.PageCount() && matrix_.PageAt(page)->Name != sheetWanted_
                   && !matrix_.PageAt(page)->PrintOnPreviousPage;
        case ssNotSplit:
            break;
        }
        return false;
    }

    void openSheet(const QString& wanted, int page = 0)
    {
        // The requested name is kept rather than the one Take returns, so startsNewSheet compares
        // page names with page names.
        sheetWanted_ = wanted;
        const QString name = names_.Take(wanted.isEmpty() ? QStringLiteral("UnnamedPage_%1").arg(page) : wanted);
        line("<Worksheet ss:Name=\"" + escaped(name) + "\">");
        // Every sheet declares the matrix's full row count, not only the rows it holds.
        line("<Table ss:ExpandedColumnCount=\"" + QByteArray::number(matrix_.ColumnCount())
             + "\" ss:ExpandedRowCount=\"" + QByteArray::number(matrix_.RowCount())
             + "\" x:FullColumns=\"1\" x:FullRows=\"1\">");
        // Width is the gap between neighbouring column positions divided by 1.6, e.g. positions 0
        // and 80 give "50.00".
        for (int c = 1; c < matrix_.ColumnCount(); ++c)
            line("<Column ss:AutoFitWidth=\"0\" ss:Width=\""
                 + fixed2((matrix_.ColumnPos(c) - matrix_.ColumnPos(c - 1)) / 1.6) + "\"/>");
        rowsInSheet_ = 0;
    }

    void closeSheet()
    {
        line("</Table>");
        line("<WorksheetOptions xmlns=\"urn:schemas-microsoft-com:office:excel\">");
        line("<PageSetup>");
        if (orientation_ == poLandscape)
            line("<Layout x:Orientation=\"Landscape\"/>");
        // Margins are stored as left, top, right, bottom and written bottom, left, right, top,
        // each divided by 26.6, e.g. 10 gives "0.38".
        line("<PageMargins x:Bottom=\"" + fixed2(margins_[3] / 26.6) + "\" x:Left=\"" + fixed2(margins_[0] / 26.6)
             + "\" x:Right=\"" + fixed2(margins_[2] / 26.6) + "\" x:Top=\"" + fixed2(margins_[1] / 26.6) + "\"/>");
        line("</PageSetup>");
        line("</WorksheetOptions>");
        if (filter_.ExportPageBreaks && !breaks_.isEmpty()) {
            line("<PageBreaks xmlns=\"urn:schemas-microsoft-com:office:excel\">");
            line("<RowBreaks>");
            for (int row : breaks_) {
                line("<RowBreak>");
                line("<Row>" + QByteArray::number(row) + "</Row>");
                line("</RowBreak>");
            }
            line("</RowBreaks>");
            line("</PageBreaks>");
        }
        // The breaks are cleared even when they were not written, so none carry over into the next
        // sheet.
        breaks_.clear();
        line("</Worksheet>");
    }

    void writeRow(int r)
    {
        // Height is the gap between row positions divided by 1.376, e.g. a gap of 20 gives
        // "14.53".
        line("<Row ss:Height=\"" + fixed2((matrix_.RowPos(r + 1) - matrix_.RowPos(r)) / 1.376) + "\">");
        for (int c = 0; c < matrix_.ColumnCount(); ++c) {
            const int entry = matrix_.CellEntry(c, r);
            const QByteArray index = "ss:Index=\"" + QByteArray::number(c + 1) + "\"";
            if (entry < 0) {
                // Empty cells still get an element with an explicit index.
                line("<Cell " + index + "/>");
                continue;
            }
            TfrxIEMObject* object = matrix_.EntryObject(entry);
            // An object spanning several cells is written only at the first cell reached in row
            // order, its top-left one. The other cells it covers get no element at all, which the
            // explicit ss:Index of the following cells allows.
            if (object->Written)
                continue;
            // Objects that are not text are also marked as written and never produce a Cell.
            object->Written = 1;
            if (!object->IsText)
                continue;
            const TfrxIEMSpan span = matrix_.EntrySpan(entry);
            QByteArray cell = "<Cell " + index;
            // Merges count extra cells, e.g. SpanX 3 gives MergeAcross 2.
            if (span.SpanX > 1)
                cell += " ss:MergeAcross=\"" + QByteArray::number(span.SpanX - 1) + "\"";
            // A block never reaches past its sheet: the rows-count split may
            // end the sheet inside it.
            int down = span.SpanY - 1;
            // For example, with RowsCount 100, 97 rows already in the sheet and SpanY 5, down
            // becomes min(4, 2) = 2.
            if (filter_.Split == ssRowsCount && filter_.RowsCount() > 0)
                down = std::min(down, filter_.RowsCount() - rowsInSheet_ - 1);
            if (down > 0)
                cell += " ss:MergeDown=\"" + QByteArray::number(down) + "\"";
            // The ID matches the one writeStyles gives, and it is left out when no styles were
            // written.
            if (filter_.ExportStyles && object->StyleIndex >= 0)
                cell += " ss:StyleID=\"s" + QByteArray::number(object->StyleIndex) + "\"";
            line(cell + ">");
            line(data(*object));
            line("</Cell>");
        }
        line("</Row>");
    }

    QByteArray data(const TfrxIEMObject& object) const
    {
        QStringList lines = object.Text;
        // A text under this one, which has no fill, is seen through it on paper.
        if (const auto under = seenThrough_.find(&object); under != seenThrough_.end()) {
            // The hidden text is added to this one's lines, with one trailing empty line dropped
            // first so no blank line sits between them.
            if (!lines.isEmpty() && lines.last().isEmpty())
                lines.removeLast();
            lines += under->second;
        }
        QString text = lines.join(QStringLiteral("\r\n"));
        // Only one trailing line end is cut off. escaped later drops each carriage return, so
        // lines end up separated by "&#10;" alone.
        if (text.endsWith(QStringLiteral("\r\n")))
            text.chop(2);
        if (object.Style && object.Style->DisplayFormat.Kind == fkNumeric) {
            // If the text cannot be read as a number, the cell falls back to a String.
            if (const auto value = CellNumberText(text, SeparatorsOf(object.Style->DisplayFormat)))
                return "<Data ss:Type=\"Number\">" + value->toLatin1() + "</Data>";
        }
        return "<Data ss:Type=\"String\">" + escaped(text) + "</Data>";
    }

    const TfrxXMLExport& filter_;
    TfrxIEMatrix& matrix_;
    CachedStream& out_;
    double margins_[4]; // left, top, right, bottom
    TPrinterOrientation orientation_;
    SheetNames names_;
    // The name the open sheet was requested with, before Take; it is empty for rows-count sheets.
    QString sheetWanted_;
    // Rows written into the open sheet; it is reset by openSheet.
    int rowsInSheet_ = 0;
    // Row numbers, counted from 1, of the page starts in the open sheet, waiting for closeSheet.
    QList<int> breaks_;
    // Texts hidden under objects without a fill, by the object whose cell shows them.
    std::unordered_map<const TfrxIEMObject*, QStringList> seenThrough_;
};

} // namespace

const EnumInfo& splitToSheetEnum()
{
    // Built once on the first call and used by the Split property.
    static const EnumInfo e{QStringLiteral("TfrxSplitToSheet"),
                            {QStringLiteral("ssNotSplit"), QStringLiteral("ssRPages"), QStringLiteral("ssPrintOnPrev"),
                             QStringLiteral("ssRowsCount")}};
    return e;
}

TfrxXMLExport::TfrxXMLExport(TfrxComponent* owner, bool unregistered) : TfrxCustomExportFilter(owner, unregistered)
{
    FileExtension = Resources().Get(QStringLiteral("8106"));
    FileFilter = Resources().Get(QStringLiteral("8105"));
}

TfrxXMLExport::~TfrxXMLExport() = default;

void TfrxXMLExport::SetRowsCount(int value)
{
    // A negative count is clamped, e.g. -5 gives 0. Any positive count switches Split to
    // ssRowsCount, and 0 sets ssNotSplit whatever mode was set before.
    rowsCount_ = std::max(value, 0);
    Split = rowsCount_ > 0 ? ssRowsCount : ssNotSplit;
}

QString TfrxXMLExport::ExportDescription() const
{
    return Resources().Get(QStringLiteral("XlsXMLexport"));
}

bool TfrxXMLExport::StartExport()
{
    // When no file name is prepared, the export does not start and no matrix is made.
    if (!PrepareFileName())
        return false;
    firstPage_ = true;
    matrix_ = std::make_unique<TfrxIEMatrix>();
    matrix_->DotMatrixFonts = Report && Report->DotMatrixReport;
    matrix_->ShowProgress = ShowProgress;
    matrix_->MaxRowHeight = 562.784;
    matrix_->PageBackground = Background && EmptyLines;
    matrix_->PageBackgroundAsPicture = false;
    matrix_->KeepEmptyRows = EmptyLines;
    matrix_->MergeTolerance = Wysiwyg ? 0.5 : 10;
    matrix_->StripMarkup = true;
    // The property itself is changed, so page breaks stay off after an export without empty lines.
    ExportPageBreaks = ExportPageBreaks && EmptyLines;
    out_ = &BeginOutput();
    return true;
}

void TfrxXMLExport::StartExportPage(TfrxReportPage* page, int /*index*/)
{
    // Only the first page's margins and orientation are kept, and every sheet uses them.
    if (!firstPage_)
        return;
    firstPage_ = false;
    leftMargin_ = page->LeftMargin;
    topMargin_ = page->TopMargin;
    rightMargin_ = page->RightMargin;
    bottomMargin_ = page->BottomMargin;
    orientation_ = page->Orientation();
}

void TfrxXMLExport::ExportComponent(TfrxComponent* component)
{
    // Positions on every page count from the merge tolerance instead of the
    // top margin, so each page begins with the same thin gap.
    if (auto* page = ClassCast<TfrxReportPage>(component->Page()))
        page->SetTop(matrix_->MergeTolerance);
    auto* view = ClassCast<TfrxView>(component);
    // The page background view is never placed in the matrix.
    if (view && view->Name() != QLatin1String("_pagebackground"))
        matrix_->PlaceObject(view);
}

void TfrxXMLExport::EndExportPage(TfrxReportPage* page, int index)
{
    const int appended = matrix_->AppendPage(page->Orientation(), page->MirrorMargins, index, page->BottomMargin,
                                             page->RightMargin, page->TopMargin, page->LeftMargin, page->Height(),
                                             page->Width());
    if (TfrxIEMPage* record = matrix_->PageAt(appended)) {
        // The name and flag are what startsNewSheet compares when the page modes split sheets.
        record->Name = page->Name();
        record->PrintOnPreviousPage = page->PrintOnPreviousPage;
    }
}

void TfrxXMLExport::EndExport()
{
    // Matrix and device are taken out first, so a second call, or one after a cancel, writes
    // nothing.
    std::unique_ptr<TfrxIEMatrix> matrix = std::move(matrix_);
    QIODevice* device = std::exchange(out_, nullptr);
    if (Cancelled() || !matrix || !device)
        return;
    // Build must run before the writer reads rows, columns, spans or styles.
    matrix->Build();
    CachedStream out(*device);
    double margins[4] = {leftMargin_, topMargin_, rightMargin_, bottomMargin_};
    // The writer works on this filter's options, the first page's margins and the orientation; the
    // CachedStream goes out of scope after write has flushed it.
    WorkbookWriter(*this, *matrix, out, margins, orientation_).write();
}

const ClassInfo& TfrxXMLExport::staticClassInfo()
{
    using T = TfrxXMLExport;
    static const ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TfrxXMLExport"), &TfrxCustomExportFilter::staticClassInfo(),
                    [](Persistent* owner) { return new TfrxXMLExport(ClassCast<TfrxComponent>(owner)); });
        PropertyBuilder<T> b(i);
        b.boolean("ExportStyles", &T::ExportStyles, &T::ExportStyles, true);
        b.boolean("ExportPageBreaks", &T::ExportPageBreaks, &T::ExportPageBreaks, true);
        b.boolean("OpenExcelAfterExport", &T::OpenExcelAfterExport, &T::OpenExcelAfterExport, false);
        b.boolean("Wysiwyg", &T::Wysiwyg, &T::Wysiwyg, true);
        b.boolean("Background", &T::Background, &T::Background, true);
        b.text("Creator", &T::Creator, &T::Creator);
        b.boolean("EmptyLines", &T::EmptyLines, &T::EmptyLines, true);
        b.boolean("SuppressPageHeadersFooters", &T::SuppressPageHeadersFooters, &T::SuppressPageHeadersFooters, false);
        // RowsCount is set through SetRowsCount, which also changes Split.
        b.integer("RowsCount", &T::RowsCount, &T::SetRowsCount, 0);
        b.enumeration("Split", splitToSheetEnum(), &T::Split, &T::Split, ssNotSplit);
        return i;
    }();
    return info;
}
