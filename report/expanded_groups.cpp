/*
 * Keeps every toggled key twice: items_ holds the spelling and order as added, folded_ holds the
 * case-folded form for lookup, and Toggle and Clear change both together.
 */
#include "report/expanded_groups.h"

bool TfrxExpandedGroups::Contains(const QString& key) const
{
    return folded_.contains(key.toCaseFolded());
}

bool TfrxExpandedGroups::Toggle(const QString& key)
{
    const QString folded = key.toCaseFolded();
    if (folded_.remove(folded)) {
        items_.removeIf([&folded](const QString& item) { return item.toCaseFolded() == folded; });
        return false;
    }
    folded_.insert(folded);
    items_.append(key);
    return true;
}

void TfrxExpandedGroups::Clear()
{
    items_.clear();
    folded_.clear();
}
