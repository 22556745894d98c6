/*
 * Reads page lists such as "1-3,7,10-" into a PageRange that keeps its spans in written order,
 * each with the running position where it starts, for PageAt, and a sorted, merged copy for
 * Contains. Blank text returns before all_ is cleared, so Contains then accepts every page from 1
 * to the page count. A malformed number raises EConvertError.
 */
#include "core/page_range.h"

#include "core/exception.h"

#include <QString>

#include <algorithm>
#include <iterator>
#include <limits>

namespace {

[[noreturn]] void throwNotANumber(QStringView piece)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(piece));
}

int toPageNumber(QStringView piece)
{
    if (piece.isEmpty())
        throwNotANumber(piece);
    std::int64_t value = 0;
    for (QChar c : piece) {
        if (c < u'0' || c > u'9')
            throwNotANumber(piece);
        value = value * 10 + (c.unicode() - u'0');
        // Checking after each digit keeps the 64-bit sum from overflowing; "2147483648" throws.
        if (value > std::numeric_limits<int>::max())
            throwNotANumber(piece);
    }
    return int(value);
}

} // namespace

int PageRange::PageAt(std::int64_t position) const
{
    if (position < 0 || position >= count_)
        throw Exception(QStringLiteral("Page position %1 out of range 0..%2").arg(position).arg(count_ - 1));
    // The span before the first one starting after the position holds it: spans 5-7 and 2-3 start
    // at 0 and 3, so position 4 finds index 1 and page 2 + (4 - 3) = 3.
    const auto next = std::upper_bound(startPositions_.begin(), startPositions_.end(), position);
    const std::size_t index = std::size_t(next - startPositions_.begin()) - 1;
    return int(spans_[index].first + (position - startPositions_[index]));
}

bool PageRange::Contains(int pageNumber) const
{
    if (all_)
        return pageNumber >= 1 && pageNumber <= pageCount_;
    // covered_ is sorted and holds no overlapping spans, so only the span before the first one
    // starting after the page can contain it.
    const auto after = std::upper_bound(covered_.begin(), covered_.end(), pageNumber,
                                        [](int n, const Span& span) { return n < span.first; });
    return after != covered_.begin() && pageNumber <= std::prev(after)->last;
}

PageRange ParsePageNumbers(QStringView text, int pageCount)
{
    PageRange result;
    result.pageCount_ = pageCount;

    // Blanks are removed first, so "1 - 3" reads as "1-3".
    QString compact;
    compact.reserve(text.size());
    for (QChar c : text) {
        if (!c.isSpace())
            compact.append(c);
    }
    if (compact.isEmpty())
        return result;
    result.all_ = false;

    // The open end is the page count itself rather than its text appended to
    // the input, which is what keeps "5-" meaningful for a count of 0 (nothing).
    const bool openEnd = compact.endsWith(u'-');
    if (openEnd)
        compact.chop(1);

    const QStringView all(compact);
    qsizetype pos = 0;
    while (true) {
        qsizetype comma = all.indexOf(u',', pos);
        if (comma < 0)
            comma = all.size();
        const QStringView item = all.mid(pos, comma - pos);
        const bool lastItem = comma == all.size();

        int first = 0;
        int last = 0;
        const qsizetype dash = item.indexOf(u'-');
        if (dash >= 0) {
            // An empty side throws, which rejects "-5", "3-" in the middle of the list and a
            // trailing comma.
            first = toPageNumber(item.left(dash));
            if (lastItem && openEnd && dash == item.size() - 1)
                throwNotANumber(item); // "5--": the range already had its dash
            last = toPageNumber(item.mid(dash + 1));
        } else if (lastItem && openEnd) {
            first = toPageNumber(item);
            // Values below zero count as zero, and "5-" with a count of 3 gives 5-3, which the
            // next test drops.
            last = std::max(pageCount, 0);
        } else {
            first = last = toPageNumber(item);
        }
        // A reversed range such as "7-3" is dropped without error. Repeated pages stay in spans_,
        // so "2,2" gives two positions.
        if (first <= last) {
            result.startPositions_.push_back(result.count_);
            result.spans_.push_back({first, last});
            // Summed in 64 bits so that "1-2147483647" cannot overflow.
            result.count_ += std::int64_t(last) - first + 1;
        }
        if (lastItem)
            break;
        pos = comma + 1;
    }

    result.covered_ = result.spans_;
    std::sort(result.covered_.begin(), result.covered_.end(),
              [](const PageRange::Span& a, const PageRange::Span& b) { return a.first < b.first; });
    std::vector<PageRange::Span> merged;
    for (const PageRange::Span& span : result.covered_) {
        // Overlapping and adjacent spans merge: 1-3 and 4-6 become 1-6. The 64-bit sum keeps last
        // + 1 from overflowing at the int maximum.
        if (!merged.empty() && std::int64_t(span.first) <= std::int64_t(merged.back().last) + 1)
            merged.back().last = std::max(merged.back().last, span.last);
        else
            merged.push_back(span);
    }
    result.covered_ = std::move(merged);
    return result;
}
