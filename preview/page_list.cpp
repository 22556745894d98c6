/*
 * Keeps each preview page's zoomed size and, once LayoutPages has run, its place in the plane.
 * AddPage only sizes a page, so LayoutPages must run before positions, ContentWidth, PageAtPoint
 * or PageRect are read. PageAtPoint bisects on the tops, which relies on rows being laid out top
 * to bottom.
 */
#include "preview/page_list.h"

#include "core/rounding.h"

#include <algorithm>


void TfrxPageList::Clear()
{
    items_.clear();
    maxWidth_ = 0;
}

void TfrxPageList::AddPage(double width, double height, double zoom)
{
    TfrxPageItem item;
    item.Width = RoundHalfEvenToInt(width * zoom);
    item.Height = RoundHalfEvenToInt(height * zoom);
    items_.append(item);
}

void TfrxPageList::LayoutPages(qint64 width)
{
    maxWidth_ = 0;
    qint64 y = 10;
    int i = 0;
    while (i < items_.size()) {
        const int rowStart = i;
        qint64 x = 0;
        qint64 rowHeight = 0;
        // The first page of a row is always taken, so a page wider than the view still gets a row
        // of its own.
        while (i < items_.size() && (i == rowStart || x + items_[i].Width <= width)) {
            TfrxPageItem& item = items_[i];
            item.Left = x;
            item.Top = y;
            x += item.Width + 10;
            rowHeight = std::max<qint64>(rowHeight, item.Height);
            maxWidth_ = std::max(maxWidth_, x);
            ++i;
        }
        // Integer division truncating toward zero, as the row centring was
        // always computed; a row wider than the view starts at the margin.
        const qint64 d = (width - x + 10) / 2;
        // Example: width 500 and three pages 200 wide. The first two fit and x ends at 420,
        // including the trailing gap, while the third starts a new row. Then d = (500 − 420 + 10)
        // / 2 = 45, so the lefts become 55 and 265.
        for (int k = rowStart; k < i; ++k)
            items_[k].Left += d < 0 ? 10 : d + 10;
        y += rowHeight + 10;
    }
}

qint64 TfrxPageList::ContentWidth() const
{
    return items_.isEmpty() ? 0 : maxWidth_ + 10;
}

qint64 TfrxPageList::ContentHeight() const
{
    if (items_.isEmpty())
        return 0;
    return items_.last().Top + items_.last().Height + 10;
}

int TfrxPageList::PageAtPoint(qint64 y, std::optional<qint64> x) const
{
    int lo = 0;
    int hi = int(items_.size()) - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const TfrxPageItem& item = items_[mid];
        // Without x a page counts as current a fifth of its height early: a page 1000 high with
        // Top 1100 is current from y 900 on.
        const qint64 slack = x ? 0 : qint64(RoundHalfEven(item.Height / 5.0));
        if (y + slack < item.Top)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    if (!x)
        return hi;
    // Only the 20 pages on each side of the bisection's result are tested, so at most 41
    // rectangles are checked.
    const int from = std::max(0, hi - 20);
    const int to = std::min(int(items_.size()) - 1, hi + 20);
    for (int i = from; i <= to; ++i) {
        const TfrxPageItem& item = items_[i];
        if (TfrxPageRect{item.Left, item.Top, item.Left + item.Width, item.Top + item.Height}.Contains(*x, y))
            return i;
    }
    return -1;
}

TfrxPageRect TfrxPageList::PageRect(int index, int clientWidth, double zoom, bool rightToLeft) const
{
    if (index >= 0 && index < items_.size()) {
        const TfrxPageItem& item = items_[index];
        const qint64 left = rightToLeft ? clientWidth - item.Width - item.Left : item.Left;
        return {left, item.Top, left + item.Width, item.Top + item.Height};
    }
    // Example: zoom 1 and client width 1000 give the rectangle 103,10 to 897,1133. A client
    // narrower than the scaled width puts the left edge at 10. This placeholder ignores
    // rightToLeft.
    const double b = zoom * 794;
    const qint64 left = clientWidth >= b ? qint64(RoundHalfEven((clientWidth - b) / 2)) : 10;
    const qint64 top = qint64(RoundHalfEven(zoom * 10));
    return {left, top, qint64(RoundHalfEven(b)) + left, qint64(RoundHalfEven(zoom * 1123)) + top};
}
