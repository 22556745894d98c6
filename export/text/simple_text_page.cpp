#include "export/text/simple_text_page.h"

#include "core/rounding.h"
#include "export/matrix/ie_matrix.h"
#include "export/text/text_bytes.h"
#include "export/text/text_grid.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

namespace {

// The cell size a page starts with: a page without text keeps it and so has
// no lines at all.
constexpr double NoText = 65535;

// A cell coordinate or count, rounded; far-off objects are held to a range
// that still lies outside every grid rather than overflowing.
long long cells(double value)
{
    return (long long)std::clamp(RoundHalfEvenValue(value), -1e9, 1e9);
}

struct CellSize {
    double width = NoText;
    double height = NoText;
};

// The largest cells in which every text still fits: per object, its width
// shared among the characters of its longest line (taken at 6 pixels per
// character of a 1-point font) and its height among its lines (5 pixels per
// point). An object without text asks for a width of 1, so that every
// pixel column is a cell; the squeezing of empty columns closes the gaps.
CellSize cellSize(const TfrxIEMatrix& matrix, const std::vector<QList<QByteArray>>& lines)
{
    CellSize size;
    for (int i = 0; i < matrix.EntryCount(); ++i) {
        const TfrxIEMObject& object = *matrix.EntryObject(i);
        // A font given by its cell height has a negative size of that many
        // points; a font of no size would divide by zero: its text is
        // written but gives no measure.
        const int points = object.Style ? std::abs(object.Style->Font.Size()) : 0;
        if (points == 0)
            continue;
        const TfrxIEMRect rect = TfrxIEMatrix::ObjectRect(object);
        const QList<QByteArray>& text = lines[std::size_t(i)];
        qsizetype longest = 0;
        for (const QByteArray& line : text)
            longest = std::max(longest, line.size());
        const double width = longest > 0 ? (rect.Right - rect.Left) * 6 / (points * double(longest)) : 0;
        size.width = std::min(size.width, std::max(width, 1.0));
        if (!text.isEmpty()) {
            const double height = (rect.Bottom - rect.Top) * 5 / (double(text.size()) * points);
            if (height > 0)
                size.height = std::min(size.height, height);
        }
    }
    // An object with more lines than it is pixels high would ask for rows of
    // under a pixel: a row is at least one pixel high.
    size.height = std::max(size.height, 1.0);
    return size;
}

// One line of an object: blanks before, after or around it fill the field
// as the object aligns its text; a longer text keeps all its characters.
void writeLine(TextGrid& grid, long long column, int row, const QByteArray& text, long long field, TfrxHAlign align)
{
    const long long missing = std::max(field - text.size(), 0LL);
    const long long before = align == haRight ? missing : align == haCenter ? missing / 2 : 0;
    grid.Fill(column, row, before, ' ');
    grid.Write(column + before, row, text);
    grid.Fill(column + before + text.size(), row, missing - before, ' ');
}

void writeObject(TextGrid& grid, const TfrxIEMObject& object, const QList<QByteArray>& lines, CellSize cell,
                 bool frames)
{
    const TfrxIEMRect rect = TfrxIEMatrix::ObjectRect(object);
    const long long x0 = cells(rect.Left / cell.width);
    const long long y0 = cells(rect.Top / cell.height);
    const long long wide = cells((rect.Right - rect.Left) / cell.width);
    const long long high = cells((rect.Bottom - rect.Top) / cell.height);
    const TfrxHAlign align = object.Style ? object.Style->HAlign : haLeft;
    for (qsizetype i = 0; i < lines.size() && y0 + i < grid.Rows(); ++i)
        writeLine(grid, x0, int(y0 + i), lines[i], wide - 2, align);

    if (!frames || !object.Style)
        return;
    const TfrxFrameTypes sides = object.Style->FrameTyp;
    // Only the rows and columns the grid has are visited.
    const long long top = std::max(y0, 0LL), bottom = std::min(y0 + high - 1, (long long)grid.Rows() - 1);
    for (long long r = top; r <= bottom; ++r) {
        if (sides & ftLeft)
            grid.Put(x0 - 1, int(r), '|');
        if (sides & ftRight)
            grid.Put(x0 + wide - 2, int(r), '|');
    }
    const long long first = std::max(x0 - 1, 0LL), last = std::min(x0 + wide - 2, (long long)grid.Columns() - 1);
    for (const auto& [side, r] : {std::pair{ftTop, y0 - 1}, std::pair{ftBottom, y0 + high - 1}}) {
        if ((sides & side) && r >= 0 && r < grid.Rows())
            grid.Fill(first, int(r), last - first + 1, '-');
    }
}

// Whether an entry that has no cells of its own lies only under transparent
// objects (or its own parts) and so shows on the page.
bool showsThrough(const TfrxIEMatrix& matrix, int entry)
{
    const TfrxIEMSpan span = matrix.EntrySpan(entry);
    if (span.SpanX <= 0 || span.SpanY <= 0)
        return false;
    const TfrxIEMObject* self = matrix.EntryObject(entry);
    for (int y = span.Y; y < span.Y + span.SpanY; ++y) {
        for (int x = span.X; x < span.X + span.SpanX; ++x) {
            const TfrxIEMObject* over = matrix.CellObject(x, y);
            if (!over || over == self || over->Parent == self)
                continue;
            if (!over->Style || over->Style->Color != clNone)
                return false;
        }
    }
    return true;
}

} // namespace

void SetUpTextMatrix(TfrxIEMatrix& matrix)
{
    matrix.PageBackground = false;
    matrix.PageBackgroundAsPicture = false;
    matrix.PaperFill = false;
    matrix.PaperFillCropped = true;
    matrix.MergeTolerance = 0.5;
    matrix.StripMarkup = true;
    matrix.Pictures = false;
    matrix.WrapText = true;
    matrix.ShowProgress = false;
    matrix.MergeBorders = true;
}

QByteArray TextPage(const TfrxIEMatrix& matrix, double pageWidth, double pageHeight, const TextPageOptions& options)
{
    std::vector<QList<QByteArray>> lines(std::size_t(matrix.EntryCount()));
    for (int i = 0; i < matrix.EntryCount(); ++i) {
        for (const QString& line : matrix.EntryObject(i)->Text)
            lines[std::size_t(i)].append(TextFileBytes(line, options.CodePage));
    }
    const CellSize cell = cellSize(matrix, lines);
    auto count = [](double value) { return int(std::clamp(cells(value), 0LL, (long long)INT_MAX)); };
    TextGrid grid(count(pageWidth / cell.width), count(pageHeight / cell.height));

    // A text no cell took shows on paper where only transparent objects lie
    // over it (the flow rate under the head of its column, say): it goes in
    // first, under everything the cells hold.
    for (int i = 0; i < matrix.EntryCount(); ++i) {
        if (!matrix.EntryPlaced(i) && !lines[std::size_t(i)].isEmpty() && showsThrough(matrix, i))
            writeObject(grid, *matrix.EntryObject(i), lines[std::size_t(i)], cell, options.Frames);
    }
    // An object is written at every cell of the table it covers, in the order
    // of the cells: where a text longer than its field runs over a
    // neighbour, the object written last there (the one whose cells the walk
    // meets last) shows.
    for (int y = 0; y + 1 < matrix.RowCount(); ++y) {
        for (int x = 0; x < matrix.ColumnCount(); ++x) {
            const int index = matrix.CellEntry(x, y);
            if (index >= 0)
                writeObject(grid, *matrix.EntryObject(index), lines[std::size_t(index)], cell, options.Frames);
        }
    }
    if (options.DeleteEmptyColumns)
        grid.SqueezeEmptyColumns();
    return grid.Lines(options.EmptyLines);
}
