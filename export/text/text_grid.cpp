/*
 * Keeps the page as one flat array of rows times columns bytes, and clips every write to its row
 * so that nothing runs into the next. A grid with a zero side is stored as zero by zero.
 */
#include "export/text/text_grid.h"

#include "core/exception.h"

#include <algorithm>
#include <cstring>

namespace {

// A page of text never needs more: an A0 page at one cell per report pixel
// has about 14 million.
constexpr long long MaxCells = 100'000'000;

} // namespace

TextGrid::TextGrid(int columns, int rows) : columns_(std::max(columns, 0)), rows_(std::max(rows, 0))
{
    // The product is taken in long long, so two large ints cannot overflow before the comparison
    // with MaxCells.
    if (columns_ > 0 && rows_ > 0 && (long long)columns_ * rows_ > MaxCells)
        throw Exception(QStringLiteral("The page is too large for a text of %1 columns by %2 rows").arg(columns_).arg(rows_));
    if (columns_ == 0 || rows_ == 0)
        columns_ = rows_ = 0;
    cells_.assign(std::size_t(columns_) * std::size_t(rows_), ' ');
}

void TextGrid::Write(long long column, int r, QByteArrayView bytes)
{
    if (r < 0 || r >= rows_ || bytes.isEmpty())
        return;
    const long long first = std::max(column, 0LL);
    // Both ends are clipped: at column -2, 5 bytes on a 10-column grid copy bytes 2 to 4 into
    // columns 0 to 2.
    const long long end = std::min(column + bytes.size(), (long long)columns_);
    if (first >= end)
        return;
    std::memcpy(row(r) + first, bytes.data() + (first - column), std::size_t(end - first));
}

void TextGrid::Fill(long long column, int r, long long count, char c)
{
    if (r < 0 || r >= rows_ || count <= 0)
        return;
    const long long first = std::max(column, 0LL);
    const long long end = std::min(column + count, (long long)columns_);
    if (first < end)
        std::fill(row(r) + first, row(r) + end, c);
}

char TextGrid::At(int column, int r) const
{
    if (column < 0 || column >= columns_ || r < 0 || r >= rows_)
        return ' ';
    return row(r)[column];
}

void TextGrid::SqueezeEmptyColumns()
{
    if (columns_ < 2)
        return;
    std::vector<bool> blank(std::size_t(columns_), true);
    for (int r = 0; r < rows_; ++r) {
        const char* cells = row(r);
        // The last column is not tested here; it is appended to kept below, so it always stays.
        for (int c = 0; c + 1 < columns_; ++c) {
            if (cells[c] != ' ')
                blank[std::size_t(c)] = false;
        }
    }
    std::vector<int> kept;
    kept.reserve(std::size_t(columns_));
    int run = 0;
    for (int c = 0; c + 1 < columns_; ++c) {
        run = blank[std::size_t(c)] ? run + 1 : 0;
        // A blank column stays only while its run is at most two long: blanks at columns 3 to 6
        // keep 3 and 4 and drop 5 and 6.
        if (run <= 2)
            kept.push_back(c);
    }
    kept.push_back(columns_ - 1);
    if (int(kept.size()) == columns_)
        return;
    for (int r = 0; r < rows_; ++r) {
        char* cells = row(r);
        int to = 0;
        // kept is ascending and to never passes c, so the in-place copy reads each column before
        // overwriting it.
        for (int c : kept)
            cells[to++] = cells[c];
        std::fill(cells + to, cells + columns_, ' ');
    }
}

QByteArray TextGrid::Lines(bool emptyLines) const
{
    QByteArray out;
    for (int r = 0; r < rows_; ++r) {
        const char* cells = row(r);
        int length = columns_;
        while (length > 0 && cells[length - 1] == ' ')
            --length;
        // A row that is blank after trimming is skipped, or written as a bare CR LF when
        // emptyLines is set.
        if (length == 0 && !emptyLines)
            continue;
        out.append(cells, length);
        out.append("\r\n", 2);
    }
    return out;
}
