// A page of text as a grid of character cells (bytes of a single-byte code
// page), written at cell positions and read back as lines.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

class TextGrid {
public:
    // All cells blank. Refuses (with Exception) a grid too large to hold.
    TextGrid(int columns, int rows);

    int Columns() const { return columns_; }
    int Rows() const { return rows_; }

    // Writes the bytes into row `row` from column `column` on. Each row ends
    // at its last column: what would lie before the first or after the last
    // is cut off, never carried into a neighbouring row. Rows outside the
    // grid take nothing.
    void Write(long long column, int row, QByteArrayView bytes);
    // `count` cells of the row from `column` on set to `c`, cut the same way.
    void Fill(long long column, int row, long long count, char c);
    void Put(long long column, int row, char c) { Fill(column, row, 1, c); }
    char At(int column, int row) const;

    // Of every run of blank columns (the last column aside) the first two stay
    // and the rest go; the rows close up and are blank at the end.
    void SqueezeEmptyColumns();

    // The rows without their trailing blanks, each followed by CR LF; rows
    // left blank only with `emptyLines`.
    QByteArray Lines(bool emptyLines) const;

private:
    char* row(int r) { return cells_.data() + std::size_t(r) * std::size_t(columns_); }
    const char* row(int r) const { return cells_.data() + std::size_t(r) * std::size_t(columns_); }

    int columns_ = 0;
    int rows_ = 0;
    std::vector<char> cells_;
};
