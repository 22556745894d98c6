/*
 * Lays a page's text objects out as lines of bytes for a character printer. DotMatrixPage sorts
 * the texts by top, left and length, then sizes a character grid from the page's right and bottom
 * edges at 7 pixels a column and 8 a row, times the scale. Each text is drawn into a FrameGrid:
 * its frame first when borders are on, then its text wrapped by WrapDotMatrixText. With borders,
 * resolveJunctions turns corners where frames meet into tees and crosses, and lines() trims the
 * rows into CR LF lines. Each cell keeps a frame mark beside its byte, and only marked cells take
 * part in joining.
 */
#include "export/text/dot_matrix_page.h"

#include "core/codepage.h"
#include "core/rounding.h"
#include "export/text/text_grid.h"

#include <QList>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Positions in a frame set.
enum FrameChar { V, H, TopLeft, TopRight, BottomLeft, BottomRight, LineAbove, LineRight, LineBelow, LineLeft, Cross };

// A cell coordinate or count, rounded; far-off objects are held to a range
// that still lies outside every grid rather than overflowing, and a size
// that is no number (a scale read as NaN) counts as none.
long long cells(double value)
{
    // Example: a width of 70 pixels at scale 1 is 70 / 7 = 10 columns.
    if (std::isnan(value))
        return 0;
    return (long long)std::clamp(RoundHalfEvenValue(value), -1e9, 1e9);
}

bool isBreak(char c)
{
    return c == '\t' || c == ' ' || c == '-';
}

// The character grid with a mark on every cell that holds a frame
// character: texts use the same bytes ("-", "+", and in code page 1251 the
// letters whose codes are the box-drawing ones), and only what was drawn as
// a frame may take part in joining frames.
class FrameGrid {
public:
    // A frame set shorter than FrameSetLength is replaced by SimpleFrameSet; a longer one is cut
    // to that length.
    FrameGrid(int columns, int rows, const DotMatrixOptions& options)
        : grid_(columns, rows), frame_(std::size_t(grid_.Columns()) * std::size_t(grid_.Rows()), false),
          options_(options),
          set_(options.FrameSet.size() >= FrameSetLength ? options.FrameSet.left(FrameSetLength) : SimpleFrameSet)
    {
    }

    void draw(const DotMatrixText& text);
    void resolveJunctions();
    DotMatrixPageText lines() const;

private:
    bool inside(long long column, long long row) const
    {
        // Coordinates stay long long up to this test, so a far-off object is rejected here rather
        // than wrapping round when cast to int.
        return column >= 0 && row >= 0 && column < grid_.Columns() && row < grid_.Rows();
    }
    std::size_t index(long long column, long long row) const
    {
        return std::size_t(row) * std::size_t(grid_.Columns()) + std::size_t(column);
    }
    char at(long long column, long long row) const { return grid_.At(int(column), int(row)); }
    // The frame character in a cell, or -1 for a cell that holds none (or
    // lies outside the grid).
    int frameAt(long long column, long long row) const
    {
        // The byte is read as unsigned so that codes above 127 stay positive and never meet the -1
        // that means no frame.
        return inside(column, row) && frame_[index(column, row)] ? (unsigned char)at(column, row) : -1;
    }
    // Bytes outside the grid are dropped.
    void put(long long column, long long row, char c, bool frame)
    {
        if (!inside(column, row))
            return;
        // Outside the OEM code page, a byte 0xA0 is written as a space.
        if (!options_.OEMCodepage && c == '\xA0')
            c = ' ';
        grid_.Put(int(column), int(row), c);
        // Each put sets the mark afresh, so text written over a frame clears the frame mark of
        // those cells.
        frame_[index(column, row)] = frame;
    }
    void putText(long long column, long long row, QByteArrayView bytes)
    {
        if (row < 0 || row >= grid_.Rows())
            return;
        // Bytes left of column 0 or past the last column are skipped. Example: column -3, 10
        // bytes, 5 columns: bytes 3 to 7 land in columns 0 to 4.
        const long long first = std::max(0LL, -column);
        const long long end = std::min<long long>(bytes.size(), grid_.Columns() - column);
        for (long long i = first; i < end; ++i)
            put(column + i, row, bytes[qsizetype(i)], false);
    }
    void putBlanks(long long column, long long row, long long count)
    {
        if (row < 0 || row >= grid_.Rows())
            return;
        const long long first = std::max(column, 0LL);
        const long long end = std::min(column + count, (long long)grid_.Columns());
        for (long long c = first; c < end; ++c)
            put(c, row, ' ', false);
    }
    char set(FrameChar position) const { return set_[position]; }
    bool joinsAt(long long column, long long row) const
    {
        const int c = frameAt(column, row);
        // These are the characters a left or right side can show in its top row, which is the row
        // the caller checks.
        return c >= 0 && (c == (unsigned char)set(V) || c == (unsigned char)set(TopLeft) || c == (unsigned char)set(TopRight));
    }
    void drawFrame(long long& x, long long y, long long& w, long long h, TfrxFrameTypes sides);
    void drawText(const DotMatrixText& text, long long x, long long y, long long w, long long h);

    TextGrid grid_;
    std::vector<bool> frame_;
    const DotMatrixOptions& options_;
    QByteArray set_;
};

void FrameGrid::drawFrame(long long& x, long long y, long long& w, long long h, TfrxFrameTypes sides)
{
    // A neighbour's side one column away is shared rather than drawn beside it.
    if (joinsAt(x + 1, y)) {
        ++x;
        --w;
    } else if (joinsAt(x - 1, y)) {
        --x;
        ++w;
    }
    // Only the rows and columns the grid has are visited.
    auto column = [&](long long c, FrameChar first, FrameChar last) {
        // Rows y to y + h inclusive: a box h cells high spans h + 1 rows, with corners at both
        // ends and V between.
        for (long long r = std::max(y, 0LL); r <= std::min(y + h, (long long)grid_.Rows() - 1); ++r)
            put(c, r, set(r == y ? first : r == y + h ? last : V), true);
    };
    auto row = [&](long long r, FrameChar first, FrameChar last) {
        for (long long c = std::max(x, 0LL); c <= std::min(x + w, (long long)grid_.Columns() - 1); ++c)
            put(c, r, set(c == x ? first : c == x + w ? last : H), true);
    };
    if (sides & ftLeft)
        column(x, TopLeft, BottomLeft);
    if (sides & ftRight)
        column(x + w, TopRight, BottomRight);
    if (sides & ftTop)
        row(y, TopLeft, TopRight);
    if (sides & ftBottom)
        row(y + h, BottomLeft, BottomRight);
}

void FrameGrid::drawText(const DotMatrixText& text, long long x, long long y, long long w, long long h)
{
    // The field is the w - 1 columns between the sides at x and x + w, starting at x + 1. It is
    // wrapped into at most h - 1 pieces, one for each row between top and bottom.
    const long long field = w - 1;
    const QByteArray wrapped = WrapDotMatrixText(text.Text, int(std::clamp(field, 0LL, (long long)INT_MAX)),
                                                 int(std::clamp(h - 1, 0LL, (long long)INT_MAX)));
    const QList<QByteArray> lines = wrapped.split('\r');
    const long long n = lines.size();
    long long c = y;
    // Example with y 0, h 5 and two pieces: top fills rows 1 and 2, centre (c = 1) fills rows 2
    // and 3, and bottom (c = 2) fills rows 3 and 4.
    if (text.VAlign == vaBottom)
        c = y + h - n - 1;
    else if (text.VAlign == vaCenter)
        c = y + (h - n - 1) / 2;
    for (long long k = 0; k < n; ++k) {
        const long long row = c + 1 + k;
        if (row > y + h)
            break;
        const QByteArray& line = lines[qsizetype(k)];
        // An empty last piece comes from text that ends in a line break, and it takes no row.
        if (k == n - 1 && line.isEmpty())
            break;
        const long long length = line.size();
        long long before = 0;
        if (text.HAlign == haRight)
            before = std::max(field - length, 0LL);
        else if (text.HAlign == haCenter)
            before = std::max(field / 2 - length / 2, 0LL);
        const long long after = std::max(field - before - length, 0LL);
        // The blanks overwrite whatever objects drawn earlier in sort order left in the field.
        putBlanks(x + 1, row, before);
        putText(x + 1 + before, row, options_.OEMCodepage ? AnsiToOem(line) : line);
        putBlanks(x + 1 + before + length, row, after);
    }
}

void FrameGrid::draw(const DotMatrixText& text)
{
    // Example: Left 14 and Top 16 at scale 1 give column 2, row 2.
    long long x = cells(options_.ScaleWidth * text.Left / 7);
    const long long y = cells(options_.ScaleHeight * text.Top / 8);
    long long w = cells(options_.ScaleWidth * text.Width / 7);
    const long long h = cells(options_.ScaleHeight * text.Height / 8);
    if (options_.Borders && text.Frame != 0)
        drawFrame(x, y, w, h, text.Frame);
    drawText(text, x, y, w, h);
}

void FrameGrid::resolveJunctions()
{
    const int v = (unsigned char)set(V), hz = (unsigned char)set(H);
    auto line = [&](int c) { return c == v || c == hz; };
    for (long long r = 0; r < grid_.Rows(); ++r) {
        for (long long c = 0; c < grid_.Columns(); ++c) {
            const int self = frameAt(c, r);
            // Only cells holding a set character from TopLeft on are reconsidered; straight lines
            // stay as drawn.
            if (self < 0 || !set_.mid(TopLeft).contains(char(self)))
                continue;
            const int L = frameAt(c - 1, r), R = frameAt(c + 1, r), U = frameAt(c, r - 1), D = frameAt(c, r + 1);
            // A neighbour that holds no frame character counts as neither a
            // line nor a frame character.
            const bool lf = L >= 0, rf = R >= 0, uf = U >= 0, df = D >= 0;
            // A corner with a line on one side only becomes that straight line. Otherwise,
            // horizontal lines to the left and right and vertical lines above and below pick a
            // tee, cross or corner. Example: a top-right corner with horizontals on both sides and
            // a side below becomes LineBelow. Cells are rewritten left to right in row order, and
            // later cells see the rewritten ones.
            int to = -1;
            if (!line(L) && !line(R) && !line(U) && line(D))
                to = V;
            else if (!line(L) && !line(R) && !line(D) && line(U))
                to = V;
            else if (!line(L) && !line(U) && !line(D) && line(R))
                to = H;
            else if (!line(R) && !line(U) && !line(D) && line(L))
                to = H;
            else if (!lf && !rf && U == v && D == v)
                to = V;
            else if (L == hz && R == hz && !uf && !df)
                to = H;
            else if (L == hz && R == hz && U == v && D == v)
                to = Cross;
            else if (L == hz && R == hz && D == v && U != v)
                to = LineBelow;
            else if (L == hz && R == hz && U == v && D != v)
                to = LineAbove;
            else if (U == v && D == v && R == hz && L != hz)
                to = LineRight;
            else if (U == v && D == v && L == hz && R != hz)
                to = LineLeft;
            else if (R == hz && L != hz && D == v && U != v)
                to = TopLeft;
            else if (R == hz && L != hz && U == v && D != v)
                to = BottomLeft;
            else if (L == hz && R != hz && U == v && D != v)
                to = BottomRight;
            else if (L == hz && R != hz && D == v && U != v)
                to = TopRight;
            if (to >= 0)
                put(c, r, set(FrameChar(to)), true);
        }
    }
}

DotMatrixPageText FrameGrid::lines() const
{
    const int columns = grid_.Columns();
    // Without LeadSpaces, the margin is the fewest leading spaces of any row and is removed from
    // all rows alike; a row of only spaces does not lower it.
    int margin = 0;
    if (!options_.LeadSpaces) {
        margin = columns;
        for (int r = 0; r < grid_.Rows(); ++r) {
            int blanks = 0;
            while (blanks < margin && grid_.At(blanks, r) == ' ')
                ++blanks;
            margin = std::min(margin, blanks);
        }
    }
    DotMatrixPageText page;
    for (int r = 0; r < grid_.Rows(); ++r) {
        int length = columns;
        // Trailing bytes up to 32, which are spaces and control bytes, are cut.
        while (length > 0 && (unsigned char)grid_.At(length - 1, r) <= 32)
            --length;
        QByteArray line;
        for (int c = margin; c < length; ++c)
            line.append(grid_.At(c, r));
        // Dropped empty lines count in neither LineCount nor MaxLineWidth.
        if (line.isEmpty() && !options_.EmptyLines)
            continue;
        page.Bytes += line + "\r\n";
        page.MaxLineWidth = std::max(page.MaxLineWidth, int(line.size()));
        ++page.LineCount;
    }
    return page;
}

int gridSize(double value)
{
    // Capping at half of INT_MAX leaves room for the spare columns and rows added by the caller.
    return int(std::clamp(cells(value), 0LL, (long long)INT_MAX / 2));
}

} // namespace

QByteArray WrapDotMatrixText(QByteArrayView text, int width, int pieces)
{
    const qsizetype w = std::max(width, 0);
    QByteArray result;
    QByteArrayView rest = text;
    for (int taken = 0; taken < pieces && !rest.isEmpty(); ++taken) {
        // A rest that fits within the width is taken whole, line breaks included, and ends the
        // loop.
        if (w >= rest.size()) {
            result += rest;
            break;
        }
        const char next = rest[w];
        // A line end that starts right at the width still counts: with width 5, "abcde\r\nf" takes
        // "abcde" and its CR LF as the piece.
        const QByteArrayView candidate = rest.first(std::min(rest.size(), w + (next == '\n' ? 1 : next == '\r' ? 2 : 0)));
        const qsizetype lineEnd = candidate.indexOf("\r\n");
        const qsizetype before = rest.size();
        if (lineEnd >= 0) {
            result += rest.first(lineEnd + 2);
            rest = rest.sliced(lineEnd + 2);
        } else if (isBreak(next)) {
            result += rest.first(w);
            result += "\r\n";
            rest = rest.sliced(w + 1);
        } else {
            // Otherwise the piece ends after the last break character within the width, or at the
            // width when there is none. Example: width 6, "ab cdefgh" gives "ab " and leaves
            // "cdefgh".
            qsizetype cut = w;
            for (qsizetype i = w - 1; i >= 0; --i) {
                if (isBreak(rest[i])) {
                    cut = i + 1;
                    break;
                }
            }
            result += rest.first(cut);
            result += "\r\n";
            rest = rest.sliced(cut);
        }
        // With no room for a character (a box one cell wide) nothing more
        // would ever be taken: every further piece would be the same empty line.
        if (rest.size() == before)
            break;
    }
    // Pieces are joined by single CRs, the separator drawText splits on.
    result.replace("\r\n", "\r");
    return result;
}

DotMatrixPageText DotMatrixPage(std::vector<DotMatrixText> texts, double rightEdge, double bottomEdge,
                                const DotMatrixOptions& options)
{
    // A position that is no number sorts (and lands) where 0 would: the
    // order must stay a strict one whatever the objects hold.
    auto position = [](double v) { return std::isnan(v) ? 0.0 : v; };
    std::stable_sort(texts.begin(), texts.end(), [&](const DotMatrixText& a, const DotMatrixText& b) {
        if (position(a.Top) != position(b.Top))
            return position(a.Top) < position(b.Top);
        if (position(a.Left) != position(b.Left))
            return position(a.Left) < position(b.Left);
        // Equal positions fall back to Length, and stable_sort keeps the input order for full
        // ties.
        return a.Length < b.Length;
    });
    // Ten spare columns and two spare rows leave room for frames and text that reach past the
    // page's edges before they are clipped.
    const int columns = gridSize(options.ScaleWidth * rightEdge / 7) + 10;
    const int rows = gridSize(options.ScaleHeight * bottomEdge / 8) + 2;
    FrameGrid grid(columns, rows, options);
    for (const DotMatrixText& text : texts)
        grid.draw(text);
    if (options.Borders)
        grid.resolveJunctions();
    return grid.lines();
}
