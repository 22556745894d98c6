/*
 * Keeps two process-wide lists, reached through frxObjects and frxExportFilters: classes offered
 * as objects, each also entered in the class registry, and export filters held by pointer.
 */
#include "report/registries.h"

void TfrxObjectCollection::Register(const ClassInfo& info, const QString& buttonHint, const QString& categoryName,
                                    quint16 flags, int imageIndex, int category)
{
    // The same class with the same flags is ignored; with other flags it gets a second item.
    for (const TfrxObjectItem& item : items_)
        if (item.ClassRef == &info && item.Flags == flags)
            return;
    classRegistry().Register(info);
    items_.append({&info, buttonHint, categoryName, imageIndex, flags, category});
}

void TfrxObjectCollection::Unregister(const ClassInfo& info)
{
    // Removes every item for the class, whatever its flags.
    items_.removeIf([&](const TfrxObjectItem& item) { return item.ClassRef == &info; });
}

void TfrxExportFilterCollection::Register(TfrxCustomExportFilter* filter)
{
    if (filter && !filters_.contains(filter))
        filters_.append(filter);
}

void TfrxExportFilterCollection::Unregister(TfrxCustomExportFilter* filter)
{
    filters_.removeAll(filter);
}

TfrxObjectCollection& frxObjects()
{
    static TfrxObjectCollection objects;
    return objects;
}

TfrxExportFilterCollection& frxExportFilters()
{
    static TfrxExportFilterCollection filters;
    return filters;
}
