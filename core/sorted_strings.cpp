/*
 * Keeps items_ sorted under lessNoCase, so Add and Contains binary-search for a text's place and
 * test the item there for case-insensitive equality. Add inserts only when no item is equal, so
 * once "ABC" is added, "abc" stays out.
 */
#include "core/sorted_strings.h"

#include <algorithm>

namespace {

bool lessNoCase(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

} // namespace

void SortedStringList::Add(const QString& text)
{
    const auto it = std::lower_bound(items_.begin(), items_.end(), text, lessNoCase);
    if (it != items_.end() && QString::compare(*it, text, Qt::CaseInsensitive) == 0)
        return;
    items_.insert(it, text);
}

void SortedStringList::AddStrings(const QStringList& texts)
{
    for (const QString& t : texts)
        Add(t);
}

bool SortedStringList::Contains(const QString& text) const
{
    const auto it = std::lower_bound(items_.begin(), items_.end(), text, lessNoCase);
    return it != items_.end() && QString::compare(*it, text, Qt::CaseInsensitive) == 0;
}
