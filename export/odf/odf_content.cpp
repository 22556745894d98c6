/*
 * Writes content.xml from a built export matrix. Write renders the body first into its own writer,
 * because the row and text-span styles are only known once the cells have been walked; those
 * collected styles are then appended to the automatic styles ahead of the body. writeTables splits
 * the rows into one table per page or one for all, writeTable trims empty edge rows, writeRow
 * emits each object at its first cell by setting its Written mark and covers its other cells, and
 * writeCell hands text to writeText and pictures to writePicture. Style names tie the two halves
 * together: ce, p and N carry the matrix style index, co the column width.
 */
#include "export/odf/odf_content.h"

#include "export/matrix/cell_number.h"
#include "export/matrix/ie_matrix.h"
#include "export/odf/odf_text.h"
#include "export/odf/odf_xml.h"
#include "text/html_tags.h"

#include <QLocale>

#include <map>
#include <set>
#include <utility>

namespace {

// Sizes in a cell are taken at 38.5 report pixels to the centimetre.
constexpr double kCellPixelsPerCm = 38.5;

// Converts report pixels to a centimetre length at 38.5 pixels per cm, so 77 pixels are 2 cm;
// callers chop the last two characters off the result to name column and row styles by the number
// alone.
QString cm(double pixels)
{
    return OdfCentimetres(pixels, kCellPixelsPerCm, 3);
}

QString num(int value)
{
    return QString::number(value);
}

// Justified text maps to no value, so no fo:text-align is written and the paragraph keeps the
// alignment it inherits.
const char* alignment(TfrxHAlign align)
{
    switch (align) {
    case haLeft: return "start";
    case haCenter: return "center";
    case haRight: return "end";
    case haBlock: break;
    }
    return nullptr;
}

// Adds attributes to whatever element is open, so the caller opens and closes the text-properties
// element around it; an underline takes the font colour.
void fontProperties(OdfXmlWriter& xml, const TFont& font)
{
    xml.Attr("style:font-name", font.Name());
    xml.Attr("fo:font-size", num(font.Size()) + QStringLiteral("pt"));
    if (font.HasStyle(fsUnderline)) {
        xml.Attr("style:text-underline-style", "solid");
        xml.Attr("style:text-underline-width", "auto");
        xml.Attr("style:text-underline-color", "font-color");
    }
    if (font.HasStyle(fsItalic))
        xml.Attr("fo:font-style", "italic");
    if (font.HasStyle(fsBold))
        xml.Attr("fo:font-weight", "bold");
    xml.Attr("fo:color", OdfColor(font.Color()));
}

// The style's horizontal gap becomes equal left and right paragraph margins; a zero gap writes
// neither.
void paragraphProperties(OdfXmlWriter& xml, const TfrxIEMStyle& style)
{
    xml.Start("style:paragraph-properties");
    if (const char* align = alignment(style.HAlign))
        xml.Attr("fo:text-align", align);
    if (style.GapX != 0) {
        xml.Attr("fo:margin-left", cm(style.GapX));
        xml.Attr("fo:margin-right", cm(style.GapX));
    }
    xml.End();
}

// FrameTyp is a bit set: a frame with ftLeft and ftTop set draws those two sides only, each with
// the same width, line kind and colour. A vertical alignment other than center or bottom becomes
// top, and rotation is only written for positive angles.
void cellProperties(OdfXmlWriter& xml, const TfrxIEMStyle& style)
{
    xml.Start("style:table-cell-properties");
    xml.Attr("fo:background-color", style.Color == clNone ? QStringLiteral("transparent") : OdfColor(style.Color));
    xml.Attr("style:repeat-content", "false");
    if (style.Rotation > 0) {
        xml.Attr("style:rotation-angle", num(style.Rotation));
        xml.Attr("style:rotation-align", "none");
    }
    xml.Attr("style:vertical-align", style.VAlign == vaCenter ? "middle" : style.VAlign == vaBottom ? "bottom" : "top");
    const QString border = cm(style.FrameLineWidth) + (style.FrameStyle == fsDouble ? QStringLiteral(" double ")
                                                                                     : QStringLiteral(" solid ")) +
                           OdfColor(style.FrameColor);
    const std::pair<int, const char*> sides[] = {
        {ftLeft, "fo:border-left"}, {ftRight, "fo:border-right"}, {ftTop, "fo:border-top"}, {ftBottom, "fo:border-bottom"}};
    for (const auto& [side, name] : sides)
        if (style.FrameTyp & side)
            xml.Attr(name, border);
    if (style.WordWrap)
        xml.Attr("fo:wrap-option", "wrap");
    xml.End();
}

}  // namespace

// Adds the declarations as attributes of the element currently open, so it belongs right after the
// root element is started and before any child.
void OdfNamespaces(OdfXmlWriter& xml)
{
    static const std::pair<const char*, const char*> namespaces[] = {
        {"xmlns:office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0"},
        {"xmlns:style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0"},
        {"xmlns:text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0"},
        {"xmlns:table", "urn:oasis:names:tc:opendocument:xmlns:table:1.0"},
        {"xmlns:draw", "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"},
        {"xmlns:fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"},
        {"xmlns:xlink", "http://www.w3.org/1999/xlink"},
        {"xmlns:dc", "http://purl.org/dc/elements/1.1/"},
        {"xmlns:meta", "urn:oasis:names:tc:opendocument:xmlns:meta:1.0"},
        {"xmlns:number", "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"},
        {"xmlns:svg", "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"},
        {"xmlns:chart", "urn:oasis:names:tc:opendocument:xmlns:chart:1.0"},
        {"xmlns:dr3d", "urn:oasis:names:tc:opendocument:xmlns:dr3d:1.0"},
        {"xmlns:math", "http://www.w3.org/1998/Math/MathML"},
        {"xmlns:form", "urn:oasis:names:tc:opendocument:xmlns:form:1.0"},
        {"xmlns:script", "urn:oasis:names:tc:opendocument:xmlns:script:1.0"},
        {"xmlns:dom", "http://www.w3.org/2001/xml-events"},
        {"xmlns:xforms", "http://www.w3.org/2002/xforms"},
        {"xmlns:xsd", "http://www.w3.org/2001/XMLSchema"},
        {"xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance"},
    };
    for (const auto& [name, uri] : namespaces)
        xml.Attr(name, uri);
}

// The styles made while the body is written: rows by height, text spans by
// colour and font style. They go into the automatic styles, which come
// before the body in the file.
struct OdfContentWriter::Styles {
    OdfXmlWriter xml{false, true};
    // Names of row styles already written; a name encodes the height and the break flag, so it
    // identifies the style.
    std::set<QString> rows;
    // Span style names by colour and font style, so each combination is declared once.
    std::map<std::pair<TColor, TFontStyles>, QString> spans;
    // Markup parser state, reset per object in writeText and read line by line.
    TfrxHTMLTagsList markup;

    // Rows of equal height and equal break share one style: the first call writes it and later
    // calls only return the name; a break adds "b" so a breaking and a non-breaking row of the
    // same height stay apart.
    QString row(double height, bool pageBreak)
    {
        const QString size = cm(height);
        QString name = QStringLiteral("ro") + size.chopped(2) + (pageBreak ? QStringLiteral("b") : QString());
        if (rows.insert(name).second) {
            xml.Start("style:style").Attr("style:name", name).Attr("style:family", "table-row");
            xml.Empty("style:table-row-properties",
                      {{"fo:break-before", pageBreak ? QStringLiteral("page") : QStringLiteral("auto")},
                       {"style:row-height", size}});
            xml.End();
        }
        return name;
    }

    // Names are ss-1, ss-2, ... in order of first use; a combination seen before returns its name
    // without writing anything. Italic and bold are repeated for Asian and complex scripts so a
    // run looks the same in any script.
    QString span(TColor color, TFontStyles style)
    {
        const auto key = std::make_pair(color, style);
        if (const auto found = spans.find(key); found != spans.end())
            return found->second;
        const QString name = QStringLiteral("ss-") + num(int(spans.size()) + 1);
        spans.emplace(key, name);
        xml.Start("style:style").Attr("style:name", name).Attr("style:family", "text");
        xml.Start("style:text-properties").Attr("fo:color", OdfColor(color));
        if (style & fsItalic)
            xml.Attr("fo:font-style", "italic").Attr("style:font-style-asian", "italic")
                .Attr("style:font-style-complex", "italic");
        if (style & fsBold)
            xml.Attr("fo:font-weight", "bold").Attr("style:font-weight-asian", "bold")
                .Attr("style:font-weight-complex", "bold");
        if (style & fsUnderline)
            xml.Attr("style:text-underline-style", "solid").Attr("style:text-underline-width", "auto")
                .Attr("style:text-underline-color", "font-color");
        xml.End().End();
        return name;
    }
};

OdfContentWriter::OdfContentWriter(TfrxIEMatrix& matrix, OdfContentOptions options)
    : matrix_(matrix), options_(std::move(options))
{
}

QByteArray OdfContentWriter::Write()
{
    // ColumnPos holds one more position than there are columns: column x spans ColumnPos(x) to
    // ColumnPos(x + 1).
    const int columns = matrix_.ColumnCount() - 1;

    // Taken before the body, since writeText looks each object up in it.
    seenThrough_ = matrix_.TextsSeenThrough();
    // The body first: the row and span styles it makes are declared before it.
    Styles styles;
    OdfXmlWriter body(false, true);
    body.Start("office:body");
    if (text())
        body.Start("office:text").Attr("text:use-soft-page-breaks", "true");
    else
        body.Start("office:spreadsheet");
    writeTables(body, styles);
    body.End().End();

    OdfXmlWriter xml;
    xml.Start("office:document-content");
    OdfNamespaces(xml);
    xml.Start("office:scripts").End();

    // A set, so each font face is declared once, in sorted order, however many styles use it.
    std::set<QString> fonts;
    for (int i = 0; i < matrix_.StyleCount(); ++i)
        fonts.insert(matrix_.StyleAt(i)->Font.Name());
    xml.Start("office:font-face-decls");
    for (const QString& font : fonts)
        xml.Empty("style:font-face", {{"style:name", font},
                                      {"svg:font-family", QLatin1Char('\'') + font + QLatin1Char('\'')},
                                      {"style:font-pitch", QStringLiteral("variable")}});
    xml.End();

    xml.Start("office:automatic-styles");
    // The paragraph style of the page-break paragraphs writeTables puts between the tables of a
    // text document.
    xml.Start("style:style").Attr("style:name", "pagebreak").Attr("style:family", "paragraph")
        .Attr("style:parent-style-name", "Default");
    xml.Empty("style:paragraph-properties", {{"fo:break-after", QStringLiteral("page")}});
    xml.End();

    // Columns of equal width share one style, named co plus the width, the same name writeTable
    // derives for each column.
    std::set<QString> widths;
    for (int x = 0; x < columns; ++x)
        widths.insert(cm(matrix_.ColumnPos(x + 1) - matrix_.ColumnPos(x)).chopped(2));
    for (const QString& width : widths) {
        xml.Start("style:style").Attr("style:name", QStringLiteral("co") + width).Attr("style:family", "table-column");
        xml.Empty("style:table-column-properties",
                  {{"fo:break-before", QStringLiteral("auto")}, {"style:column-width", width + QStringLiteral("cm")}});
        xml.End();
    }

    // The one table style every table written by writeTable refers to.
    xml.Start("style:style").Attr("style:name", "ta1").Attr("style:family", "table")
        .Attr("style:master-page-name", "PageDef");
    xml.Empty("style:table-properties", {{"table:display", QStringLiteral("true")},
                                         {"style:writing-mode", QStringLiteral("lr-tb")}});
    xml.End();
    // Hidden cell style given to the covered cells writeRow writes.
    xml.Empty("style:style", {{"style:name", QStringLiteral("ceb")},
                              {"style:family", QStringLiteral("table-cell")},
                              {"style:display", QStringLiteral("false")}});

    // Number styles exist only for numeric display formats and take the matrix style index, so
    // cell style ce<n> can refer to N<n>.
    for (int n = 0; n < matrix_.StyleCount(); ++n) {
        const TfrxIEMStyle& style = *matrix_.StyleAt(n);
        if (style.DisplayFormat.Kind != fkNumeric)
            continue;
        xml.Start("number:number-style").Attr("style:name", QStringLiteral("N") + num(n));
        // One minimum integer digit makes a value below one show a leading zero, 0.5 rather than
        // .5.
        xml.Empty("number:number", {{"number:decimal-places", num(OdfDecimalPlaces(style.DisplayFormat.FormatStr))},
                                    {"number:min-integer-digits", QStringLiteral("1")}});
        xml.End();
    }
    // One cell style per matrix style, named ce plus its index, which writeCell uses. In a
    // spreadsheet the cell style carries the font and paragraph settings; a text document puts
    // them in the p<n> paragraph styles below instead, as its cell text sits in styled paragraphs.
    for (int n = 0; n < matrix_.StyleCount(); ++n) {
        const TfrxIEMStyle& style = *matrix_.StyleAt(n);
        xml.Start("style:style").Attr("style:name", QStringLiteral("ce") + num(n))
            .Attr("style:family", "table-cell").Attr("style:parent-style-name", "Default");
        if (style.DisplayFormat.Kind == fkNumeric)
            xml.Attr("style:data-style-name", QStringLiteral("N") + num(n));
        if (!text()) {
            xml.Start("style:text-properties");
            fontProperties(xml, style.Font);
            xml.End();
            paragraphProperties(xml, style);
        }
        cellProperties(xml, style);
        xml.End();
    }
    if (text()) {
        xml.Empty("style:style", {{"style:name", QStringLiteral("pb")},
                                  {"style:family", QStringLiteral("paragraph")},
                                  {"style:display", QStringLiteral("false")}});
        for (int n = 0; n < matrix_.StyleCount(); ++n) {
            const TfrxIEMStyle& style = *matrix_.StyleAt(n);
            xml.Start("style:style").Attr("style:name", QStringLiteral("p") + num(n))
                .Attr("style:family", "paragraph").Attr("style:parent-style-name", "Default");
            xml.Start("style:text-properties")
                .Attr("fo:letter-spacing", QString::number(style.CharSpacing / 96, 'f', 4) + QStringLiteral("in"));
            fontProperties(xml, style.Font);
            xml.End();
            paragraphProperties(xml, style);
            xml.End();
        }
    }
    // Graphic style named by every picture frame writePicture makes: no stroke or fill, no colour
    // correction and no clipping.
    xml.Start("style:style").Attr("style:name", "gr1").Attr("style:family", "graphic");
    xml.Empty("style:graphic-properties",
              {{"draw:stroke", QStringLiteral("none")}, {"draw:fill", QStringLiteral("none")},
               {"draw:textarea-horizontal-align", QStringLiteral("left")},
               {"draw:textarea-vertical-align", QStringLiteral("top")}, {"draw:color-mode", QStringLiteral("standard")},
               {"draw:luminance", QStringLiteral("0%")}, {"draw:contrast", QStringLiteral("0%")},
               {"draw:gamma", QStringLiteral("100%")}, {"draw:red", QStringLiteral("0%")},
               {"draw:green", QStringLiteral("0%")}, {"draw:blue", QStringLiteral("0%")},
               {"fo:clip", QStringLiteral("rect(0cm 0cm 0cm 0cm)")}, {"draw:image-opacity", QStringLiteral("100%")},
               {"style:mirror", QStringLiteral("none")}});
    xml.End();
    // The row and span styles gathered while the body was written go last, still inside the
    // automatic styles.
    xml.Raw(styles.xml.Bytes());
    xml.End();  // automatic styles

    // The body was finished earlier; its bytes go in as they are, after the styles it refers to.
    xml.Raw(body.Bytes());
    xml.End();
    return std::move(xml.Bytes());
}

// A row counts as empty when no column has a cell entry, negative entries meaning none.
bool OdfContentWriter::rowEmpty(int y) const
{
    for (int x = 0; x + 1 < matrix_.ColumnCount(); ++x)
        if (matrix_.CellEntry(x, y) >= 0)
            return false;
    return true;
}

void OdfContentWriter::writeTables(OdfXmlWriter& body, Styles& styles)
{
    // RowPos holds one more position than there are rows, like ColumnPos; max keeps a matrix
    // without positions at an empty range.
    const int rows = matrix_.RowCount() - 1;
    // With one page, or SingleSheet, all rows go into one table named for page 1.
    if (options_.SingleSheet || matrix_.PageCount() <= 1) {
        writeTable(body, styles, 0, std::max(rows, 0), 0);
        return;
    }
    // A table ends before the first row whose top reaches the current page's BreakY; the last page
    // has no break, so its rows go to the final table. Example: BreakY 1000 and 2000 on three
    // pages, rows at 0, 500, 1000, 1500 and 2000: rows 0-1 form the table of page 1, rows 2-3 that
    // of page 2 and row 4 on that of page 3.
    int page = 0, first = 0;
    for (int y = 0; y < rows; ++y) {
        if (page + 1 >= matrix_.PageCount() || matrix_.RowPos(y) < matrix_.PageAt(page)->BreakY)
            continue;
        writeTable(body, styles, first, y, page);
        // Cancelling takes effect only between tables; Write still closes the body and finishes
        // the document around the tables written.
        if (Cancelled && Cancelled())
            return;
        // Only a text document has paragraphs between its tables.
        if (text() && options_.ExportPageBreaks)
            body.Empty("text:p", {{"text:style-name", QStringLiteral("pagebreak")}});
        // The row that ended the table starts the next one.
        first = y;
        // Pages without rows of their own (nothing on them) are passed over.
        while (page + 1 < matrix_.PageCount() && matrix_.RowPos(y) >= matrix_.PageAt(page)->BreakY)
            ++page;
    }
    // The rows from the last break to the end form the final table, named after the page the loop
    // reached.
    writeTable(body, styles, first, rows, page);
}

void OdfContentWriter::writeTable(OdfXmlWriter& body, Styles& styles, int firstRow, int endRow, int pageIndex)
{
    // Empty rows at both ends are dropped, so a page whose rows are all empty comes out as a table
    // with one blank row.
    while (firstRow < endRow && rowEmpty(firstRow))
        ++firstRow;
    while (endRow > firstRow && rowEmpty(endRow - 1))
        --endRow;
    body.Start("table:table")
        .Attr("table:name", options_.TableName + QLatin1Char(' ') + num(pageIndex + 1))
        .Attr("table:style-name", "ta1")
        .Attr("table:print", "false");
    const int columns = matrix_.ColumnCount() - 1;
    // Each column refers to the co style Write declared for its width, the name formed the same
    // way from cm.
    for (int x = 0; x < columns; ++x)
        body.Empty("table:table-column",
                   {{"table:style-name", QStringLiteral("co") + cm(matrix_.ColumnPos(x + 1) - matrix_.ColumnPos(x)).chopped(2)}});
    // A table holds at least one column and one row, even for a page with
    // nothing on it.
    if (columns <= 0)
        body.Start("table:table-column").End();
    if (firstRow == endRow)
        body.Start("table:table-row").Start("table:table-cell").End().End();
    // Counts the page breaks passed; it only matters when one table holds all pages.
    int page = 0;
    for (int y = firstRow; y < endRow; ++y) {
        bool pageBreak = false;
        // In one table for all pages, a row whose top reaches a page's BreakY breaks before it,
        // except the table's first row; several pages passed at one row still give a single break.
        if (options_.SingleSheet && options_.ExportPageBreaks) {
            while (page + 1 < matrix_.PageCount() && matrix_.RowPos(y) >= matrix_.PageAt(page)->BreakY) {
                ++page;
                pageBreak = y > firstRow;
            }
        }
        writeRow(body, styles, y, pageBreak);
    }
    body.End();
    // Called after the table is closed, so the count OnTable keeps is of finished tables.
    if (OnTable)
        OnTable();
}

void OdfContentWriter::writeRow(OdfXmlWriter& body, Styles& styles, int y, bool pageBreak)
{
    // The row style comes from the row's height, RowPos(y + 1) - RowPos(y), and its break flag.
    body.Start("table:table-row")
        .Attr("table:style-name", styles.row(matrix_.RowPos(y + 1) - matrix_.RowPos(y), pageBreak));
    // Counts consecutive cells of objects already written; they go out as one covered cell
    // repeated that many times. Example: an object spanning three columns writes its own cell with
    // number-columns-spanned 3, then one covered cell repeated 2 times.
    int covered = 0;
    auto flushCovered = [&] {
        if (covered == 0)
            return;
        body.Start("table:covered-table-cell").Attr("table:style-name", "ceb");
        if (covered > 1)
            body.Attr("table:number-columns-repeated", num(covered));
        body.End();
        covered = 0;
    };
    for (int x = 0; x + 1 < matrix_.ColumnCount(); ++x) {
        const int entry = matrix_.CellEntry(x, y);
        TfrxIEMObject* object = matrix_.EntryObject(entry);
        // No entry or no object gives a plain empty cell, which first closes any run of covered
        // cells so the cells keep their order.
        if (entry < 0 || !object) {
            flushCovered();
            body.Start("table:table-cell").End();
        } else if (object->Written) {
            ++covered;
        } else {
            flushCovered();
            // The first cell of an object met, going row by row and left to right, writes it with
            // its span; the mark turns every later cell of it into a covered one.
            object->Written = 1;
            writeCell(body, styles, entry);
        }
    }
    // Covered cells at the end of the row are written too.
    flushCovered();
    body.End();
}

void OdfContentWriter::writeCell(OdfXmlWriter& body, Styles& styles, int entry)
{
    const TfrxIEMObject& object = *matrix_.EntryObject(entry);
    const TfrxIEMSpan span = matrix_.EntrySpan(entry);
    body.Start("table:table-cell");
    // An object without a style index gets no cell style and takes the defaults.
    if (object.StyleIndex >= 0)
        body.Attr("table:style-name", QStringLiteral("ce") + num(object.StyleIndex));
    // Both spans are written once either exceeds one, so an object two columns wide and one row
    // high writes 2 and 1.
    if (span.SpanX > 1 || span.SpanY > 1) {
        body.Attr("table:number-columns-spanned", num(span.SpanX));
        body.Attr("table:number-rows-spanned", num(span.SpanY));
    }
    if (object.IsText)
        writeText(body, styles, entry);
    else
        writePicture(body, entry);
    body.End();
}

void OdfContentWriter::writePicture(OdfXmlWriter& body, int entry)
{
    const TfrxIEMObject& object = *matrix_.EntryObject(entry);
    // A picture that encodes to nothing leaves the cell empty and takes no number, so the files
    // stay Pic1, Pic2, ... without gaps.
    const EncodedPicture picture = EncodeMatrixPicture(object, options_.PictureType);
    if (picture.IsNull())
        return;
    const int number = int(pictures_.size()) + 1;
    const QString path = QStringLiteral("Pictures/Pic") + num(number) + QLatin1Char('.') + picture.Extension;
    // The bytes go out through SavePicture right away; only path and media type are kept, for the
    // manifest.
    if (SavePicture)
        SavePicture(path, picture.Bytes);
    pictures_.push_back({path, picture.MediaType});

    // In a text document the frame is put inside a paragraph of the cell; a spreadsheet cell holds
    // it directly.
    if (text())
        body.Start("text:p");
    // The frame has the object's width and height at 38.5 pixels per cm and sits at the cell's
    // corner.
    body.Start("draw:frame")
        .Attr("draw:z-index", "0")
        .Attr("draw:name", QStringLiteral("Picture") + num(number))
        .Attr("draw:style-name", "gr1")
        .Attr("draw:text-style-name", "P1")
        .Attr("svg:width", cm(object.Width))
        .Attr("svg:height", cm(object.Height))
        .Attr("svg:x", "0cm")
        .Attr("svg:y", "0cm");
    body.Empty("draw:image", {{"xlink:href", path},
                              {"xlink:type", QStringLiteral("simple")},
                              {"xlink:show", QStringLiteral("embed")},
                              {"xlink:actuate", QStringLiteral("onLoad")}});
    body.End();
    if (text())
        body.End();
}

void OdfContentWriter::writeText(OdfXmlWriter& body, Styles& styles, int entry)
{
    const TfrxIEMObject& object = *matrix_.EntryObject(entry);
    const TfrxIEMStyle* style = object.Style;
    // A copy, so the changes below leave the object's own text as it is.
    QStringList lines = object.Text;
    // The line end after the last line makes no empty paragraph.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    // A text under this one, which has no fill, is seen through it on paper.
    if (const auto under = seenThrough_.find(&object); under != seenThrough_.end()) {
        // An own text of one empty line would put an empty first paragraph above the text seen
        // through it, so it is dropped.
        if (lines.size() == 1 && lines.first().isEmpty())
            lines.clear();
        lines += under->second;
    }
    // Paragraph styles exist only in a text document; a spreadsheet cell's paragraphs take the
    // cell style.
    const QString paragraphStyle = style && text() ? QStringLiteral("p") + num(object.StyleIndex) : QString();
    auto paragraph = [&](const QByteArray& content) {
        body.Start("text:p");
        if (!paragraphStyle.isEmpty())
            body.Attr("text:style-name", paragraphStyle);
        body.Raw(content).End();
    };

    // Only a single plain line in a numeric format becomes a number: CellNumberText reads it with
    // the format's separators and, on success, the cell gets the value as a float while still
    // showing the line as written; a line it cannot read falls through and is written as a string.
    if (style && style->DisplayFormat.Kind == fkNumeric && lines.size() == 1 && !object.HasMarkup) {
        if (const std::optional<QString> value = CellNumberText(lines.first(), SeparatorsOf(style->DisplayFormat))) {
            body.Attr("office:value-type", "float").Attr("office:value", *value);
            paragraph(OdfProtectedLine(lines.first()).All());
            return;
        }
    }
    // A cell with no lines left gets no value type and no paragraph.
    if (lines.isEmpty())
        return;
    body.Attr("office:value-type", "string");
    // URLs starting with "#" or "@" are not written as links; any other non-empty URL wraps each
    // paragraph in a link.
    const bool link = !object.URL.isEmpty() && !object.URL.startsWith(u'#') && !object.URL.startsWith(u'@');
    // Reset once per object with the style's colour, size and font style; each later line is added
    // with NewLine, and the tags read are always those of the parser's last line.
    if (object.HasMarkup && style)
        styles.markup.Reset(style->Font.Color(), style->Font.Size(), style->Font.Style());
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray content;
        if (object.HasMarkup && style) {
            // Runs of equal colour and font style become spans; each run's
            // text is escaped on its own, after the tags are gone.
            QString plain = lines[i];
            if (i > 0)
                styles.markup.NewLine();
            // Removes the tags from plain in place; the line's tag list then gives, by position in
            // plain, the colour and font style used below.
            styles.markup.ParseTags(plain);
            const TfrxHTMLTags& tags = styles.markup.Line(styles.markup.Count() - 1);
            const OdfProtectedLine line(plain);
            const int count = std::min(int(plain.size()), int(tags.size()));
            // Example: red "ab" followed by bold "c" gives two spans, one over positions 0 to 2
            // and one over 2 to 3, each named by styles.span.
            for (int start = 0; start < count;) {
                int end = start + 1;
                while (end < count && tags[size_t(end)].FontColor == tags[size_t(start)].FontColor &&
                       tags[size_t(end)].FontStyle == tags[size_t(start)].FontStyle)
                    ++end;
                content += "<text:span text:style-name=\"" +
                           styles.span(tags[size_t(start)].FontColor, tags[size_t(start)].FontStyle).toUtf8() + "\">" +
                           line.Range(start, end) + "</text:span>";
                start = end;
            }
        } else {
            content = OdfProtectedLine(lines[i]).All();
        }
        // The link goes inside the paragraph around all of its spans; the URL is escaped for the
        // attribute.
        if (link)
            content = "<text:a xlink:type=\"simple\" xlink:href=\"" + OdfEscaped(object.URL) + "\">" + content +
                      "</text:a>";
        paragraph(content);
    }
}
