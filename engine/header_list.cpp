/*
 * Keeps an ordered list of bands without duplicates: Add skips a null band or one already listed,
 * and Remove drops every item holding that band.
 */
#include "engine/header_list.h"

#include <algorithm>

void TfrxHeaderList::Add(TfrxBand* band, double left, bool inKeepList)
{
    if (band && !Contains(band))
        items_.push_back({band, inKeepList, left});
}

void TfrxHeaderList::Remove(TfrxBand* band)
{
    items_.erase(std::remove_if(items_.begin(), items_.end(), [band](const Item& i) { return i.Band == band; }),
                 items_.end());
}

bool TfrxHeaderList::Contains(const TfrxBand* band) const
{
    return std::any_of(items_.begin(), items_.end(), [band](const Item& i) { return i.Band == band; });
}

void TfrxHeaderList::SetInKeepList(bool value)
{
    // Sets the flag on every item, whatever each was added with.
    for (Item& item : items_)
        item.IsInKeepList = value;
}
