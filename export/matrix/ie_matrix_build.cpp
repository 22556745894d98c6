// Build: from the collected objects to the grid of cells.
#include "export/matrix/ie_matrix.h"

#include "core/exception.h"

#include <algorithm>
#include <cmath>

namespace {

// The grid is columns × rows integers: beyond this many cells the pages are
// refused with a message rather than taking all memory.
constexpr std::size_t MaxCells = 200'000'000;

// Sorted, each value once, and runs of values closer than the tolerance
// collapsed to their largest.
void sortAndMerge(std::vector<double>& positions, double tolerance)
{
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    if (tolerance <= 0)
        return;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        if (i + 1 < positions.size() && positions[i + 1] - positions[i] < tolerance)
            continue;
        positions[kept++] = positions[i];
    }
    positions.resize(kept);
}

// Index of the first boundary at or after the value: an edge finds the very
// value it offered, or the larger one it was merged into.
int boundaryAt(const std::vector<double>& positions, double value)
{
    return int(std::lower_bound(positions.begin(), positions.end(), value) - positions.begin());
}

} // namespace

void TfrxIEMatrix::Build()
{
    int step = 0;
    progress(++step);
    if (PaperFill)
        addPaperFill();
    progress(++step);
    sortPositions();
    progress(++step);
    locateEntries();
    progress(++step);
    fillCells();
    progress(++step);
    if (!KeepEmptyRows)
        removeEmptyRows();
    progress(++step);
    cutFragments();
    progress(++step);
    if (MergeBorders)
        mergeBorders();
    while (step < 11)
        progress(++step);
}

void TfrxIEMatrix::addPaperFill()
{
    TfrxIEMStyle paper;
    paper.Color = clWhite;
    auto object = std::make_unique<TfrxIEMObject>();
    object->IsText = true;
    const bool cropped = PaperFillCropped && !entries_.empty();
    object->Left = cropped ? minLeft_ : 0;
    object->Top = cropped ? minTop_ : 0;
    // The paper ends where the objects end, also when it starts at their corner.
    object->Width = maxRight_ - object->Left;
    object->Height = maxBottom_ - object->Top;
    setStyle(*object, findStyle(finished(paper)));
    columnPositions_.push_back(object->Left);
    columnPositions_.push_back(object->Right());
    rowPositions_.push_back(object->Top);
    rowPositions_.push_back(object->Bottom());
    // Under everything else.
    TfrxIEMObjectList entry;
    entry.Object = std::move(object);
    entries_.insert(entries_.begin(), std::move(entry));
}

void TfrxIEMatrix::sortPositions()
{
    sortAndMerge(columnPositions_, MergeTolerance);
    sortAndMerge(rowPositions_, MergeTolerance);
    if (MaxRowHeight <= 0 || rowPositions_.size() < 2)
        return;
    // Tall rows are split into rows of MaxRowHeight and a rest.
    const std::vector<double> boundaries = rowPositions_;
    for (std::size_t i = 0; i + 1 < boundaries.size(); ++i) {
        const double start = boundaries[i], end = boundaries[i + 1];
        const double parts = std::trunc((end - start) / MaxRowHeight);
        if (parts < 1)
            continue;
        if (double(rowPositions_.size()) + parts > double(MaxCells))
            throw Exception(QStringLiteral("The pages are too tall to be split into rows of %1 pixels").arg(MaxRowHeight));
        for (double k = 1; k <= parts; ++k) {
            const double position = start + k * MaxRowHeight;
            // A gap of a whole number of rows ends at its own boundary.
            if (position < end)
                rowPositions_.push_back(position);
        }
    }
    std::sort(rowPositions_.begin(), rowPositions_.end());
    rowPositions_.erase(std::unique(rowPositions_.begin(), rowPositions_.end()), rowPositions_.end());
}

void TfrxIEMatrix::locateEntries()
{
    columnCount_ = int(columnPositions_.size());
    rowCount_ = int(rowPositions_.size());
    if (columnCount_ > 0 && std::size_t(columnCount_) * std::size_t(rowCount_) > MaxCells)
        throw Exception(QStringLiteral("The pages are too large for a table: %1 columns by %2 rows")
                            .arg(columnCount_)
                            .arg(rowCount_));
    for (TfrxIEMObjectList& entry : entries_) {
        const TfrxIEMObject& object = *entry.Object;
        entry.X = boundaryAt(columnPositions_, object.Left);
        entry.SpanX = std::max(boundaryAt(columnPositions_, object.Right()) - entry.X, 0);
        entry.Y = boundaryAt(rowPositions_, object.Top);
        entry.SpanY = std::max(boundaryAt(rowPositions_, object.Bottom()) - entry.Y, 0);
    }
}

void TfrxIEMatrix::fillCells()
{
    cells_.assign(std::size_t(columnCount_) * std::size_t(rowCount_), -1);
    for (int index = 0; index < EntryCount(); ++index) {
        TfrxIEMObjectList& entry = entries_[std::size_t(index)];
        TfrxIEMObject& object = *entry.Object;
        // A transparent object shows the fill of what lies under it, unless
        // that fill is the colour of its own letters.
        if (object.Style && object.Style->Color == clNone) {
            const TfrxIEMObject* under = CellObject(entry.X, entry.Y);
            const TfrxIEMStyle* below = under ? under->Style : nullptr;
            if (below && below->Color != clNone && below->Color != object.Style->Font.Color()) {
                TfrxIEMStyle filled = *object.Style;
                filled.Color = below->Color;
                setStyle(object, findStyle(filled));
            }
        }
        const int right = std::min(entry.X + entry.SpanX, columnCount_);
        const int bottom = std::min(entry.Y + entry.SpanY, rowCount_);
        for (int y = entry.Y; y < bottom; ++y)
            std::fill(&cell(entry.X, y), &cell(entry.X, y) + std::max(right - entry.X, 0), index);
    }
}

void TfrxIEMatrix::removeEmptyRows()
{
    if (rowCount_ < 2)
        return;
    // Which rows go; the last one (the bottom boundary) always stays.
    std::vector<bool> removed(std::size_t(rowCount_), false);
    bool any = false;
    for (int y = 0; y + 1 < rowCount_; ++y) {
        const int* row = &cell(0, y);
        removed[std::size_t(y)] = std::all_of(row, row + columnCount_, [](int c) { return c < 0; });
        any = any || removed[std::size_t(y)];
    }
    if (!any)
        return;

    // Everything measured down the stacked pages moves up by the rows removed
    // above it: the boundaries, the objects and the page breaks alike, so that
    // a page still ends on the row it ended on. removedAbove[i] is the height
    // removed above boundary i; newIndex[i] the boundary's index afterwards
    // (a removed row's top maps to the next row kept).
    const std::vector<double> old = rowPositions_;
    std::vector<double> removedAbove(old.size(), 0);
    std::vector<int> newIndex(old.size(), 0);
    int kept = 0;
    for (std::size_t i = 0; i < old.size(); ++i) {
        if (i > 0)
            removedAbove[i] = removedAbove[i - 1] + (removed[i - 1] ? old[i] - old[i - 1] : 0);
        newIndex[i] = kept;
        if (!removed[i])
            ++kept;
    }
    auto moved = [&](double y) {
        const auto above = std::upper_bound(old.begin(), old.end(), y);
        if (above == old.begin())
            return y;
        const std::size_t i = std::size_t(above - old.begin()) - 1;
        // Inside a removed row: the row closes up to its top.
        return removed[i] ? old[i] - removedAbove[i] : y - removedAbove[i];
    };
    auto movedIndex = [&](int y) { return y < int(old.size()) ? newIndex[std::size_t(y)] : kept; };

    for (TfrxIEMObjectList& entry : entries_) {
        TfrxIEMObject& object = *entry.Object;
        const double bottom = moved(object.Bottom());
        object.Top = moved(object.Top);
        object.Height = bottom - object.Top;
        const int end = movedIndex(entry.Y + entry.SpanY);
        entry.Y = movedIndex(entry.Y);
        entry.SpanY = std::max(end - entry.Y, 0);
    }
    for (TfrxIEMPage& page : pages_)
        page.BreakY = moved(page.BreakY);
    maxBottom_ = moved(maxBottom_);
    minTop_ = moved(minTop_);

    std::vector<double> positions;
    std::vector<int> cells;
    positions.reserve(std::size_t(kept));
    cells.reserve(std::size_t(kept) * std::size_t(columnCount_));
    for (std::size_t i = 0; i < old.size(); ++i) {
        if (removed[i])
            continue;
        positions.push_back(old[i] - removedAbove[i]);
        const int* row = &cell(0, int(i));
        cells.insert(cells.end(), row, row + columnCount_);
    }
    rowPositions_ = std::move(positions);
    cells_ = std::move(cells);
    rowCount_ = kept;
}

void TfrxIEMatrix::cutFragments()
{
    for (int y = 0; y < rowCount_; ++y) {
        for (int x = 0; x < columnCount_; ++x) {
            const int index = cell(x, y);
            if (index < 0 || entries_[std::size_t(index)].Placed)
                continue;
            // The block of this entry's cells that starts here: the run to the
            // right, and the rows below that repeat it at least as wide.
            int w = 1;
            while (x + w < columnCount_ && cell(x + w, y) == index)
                ++w;
            auto repeats = [&](int row) {
                const int* c = &cell(x, row);
                return std::all_of(c, c + w, [index](int value) { return value == index; });
            };
            int h = 1;
            while (y + h < rowCount_ && repeats(y + h))
                ++h;
            TfrxIEMObjectList& entry = entries_[std::size_t(index)];
            if (w == entry.SpanX && h == entry.SpanY) {
                entry.X = x;
                entry.Y = y;
                entry.Placed = true;
                continue;
            }

            // Only part of the object shows here: that part becomes an object of its own.
            TfrxIEMObject& source = *entry.Object;
            auto fragment = std::make_unique<TfrxIEMObject>();
            fragment->StyleIndex = source.StyleIndex;
            fragment->Style = source.Style;
            fragment->Left = ColumnPos(x);
            fragment->Top = RowPos(y);
            fragment->Width = ColumnPos(std::min(x + w, columnCount_ - 1)) - fragment->Left;
            fragment->Height = RowPos(std::min(y + h, rowCount_ - 1)) - fragment->Top;
            fragment->Parent = &source;
            fragment->IsText = source.IsText;
            fragment->HasMarkup = source.HasMarkup;
            // Still the same object of the same band, with the same link.
            fragment->Name = source.Name;
            fragment->URL = source.URL;
            fragment->RightToLeft = source.RightToLeft;
            fragment->InPageHeader = source.InPageHeader;
            fragment->InPageFooter = source.InPageFooter;
            // The content goes to the first part that starts within the first
            // two thirds of the object both ways.
            if (source.Bottom() - fragment->Top > source.Height / 3 && source.Right() - fragment->Left > source.Width / 3) {
                fragment->Text = std::move(source.Text);
                fragment->Image = std::move(source.Image);
                fragment->VectorImage = std::move(source.VectorImage);
                source.Text.clear();
                source.Image = QImage();
                source.IsText = true;
            }
            // Only the sides that lie on the object's outline stay. Compared by
            // cell rather than by coordinate: merged boundaries lie beside the
            // edges they stand for.
            if (source.Style) {
                const TfrxFrameTypes outline = (y == entry.Y ? ftTop : 0) | (x == entry.X ? ftLeft : 0) |
                                               (y + h == entry.Y + entry.SpanY ? ftBottom : 0) |
                                               (x + w == entry.X + entry.SpanX ? ftRight : 0);
                const TfrxFrameTypes sides = source.Style->FrameTyp & outline;
                if (sides != source.Style->FrameTyp) {
                    TfrxIEMStyle cut = *source.Style;
                    cut.FrameTyp = sides;
                    setStyle(*fragment, findStyle(cut));
                }
            }
            TfrxIEMObjectList part;
            part.Object = std::move(fragment);
            part.X = x;
            part.Y = y;
            part.SpanX = w;
            part.SpanY = h;
            part.Placed = true;
            entries_.push_back(std::move(part));
            const int partIndex = EntryCount() - 1;
            for (int row = y; row < y + h; ++row)
                std::fill(&cell(x, row), &cell(x, row) + w, partIndex);
        }
    }
}

void TfrxIEMatrix::mergeBorders()
{
    // A side is dropped where the neighbour draws the same line already.
    auto drop = [this](TfrxIEMObject& object, TfrxFrameType side) {
        TfrxIEMStyle merged = *object.Style;
        merged.FrameTyp &= ~side;
        setStyle(object, findStyle(merged));
    };
    auto repeats = [](const TfrxIEMStyle& own, const TfrxIEMObject* neighbour, TfrxFrameType side) {
        const TfrxIEMStyle* other = neighbour ? neighbour->Style : nullptr;
        return other && (other->FrameTyp & side) && other->FrameLineWidth == own.FrameLineWidth &&
               other->FrameColor == own.FrameColor;
    };
    for (int y = 0; y < rowCount_; ++y) {
        for (int x = 0; x < columnCount_; ++x) {
            const int index = cell(x, y);
            TfrxIEMObject* object = EntryObject(index);
            if (!object || !object->Style)
                continue;
            if ((object->Style->FrameTyp & ftTop) && y > 0 && CellEntry(x, y - 1) != index &&
                repeats(*object->Style, CellObject(x, y - 1), ftBottom))
                drop(*object, ftTop);
            if ((object->Style->FrameTyp & ftLeft) && x > 0 && CellEntry(x - 1, y) != index &&
                repeats(*object->Style, CellObject(x - 1, y), ftRight))
                drop(*object, ftLeft);
        }
    }
}
