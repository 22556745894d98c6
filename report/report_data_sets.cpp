/*
 * Builds the class info of a data set item, whose properties all come from its binding, and lets
 * the report's data set list add items and find them by name.
 */
#include "report/report_data_sets.h"

const ClassInfo& TfrxDataSetItem::staticClassInfo()
{
    using T = TfrxDataSetItem;
    static const ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TfrxDataSetItem"), nullptr, [](Persistent*) { return new T; });
        AddDataSetProperties(i, [](const Persistent& o) -> TfrxDataSetBinding& {
            // The property accessors receive a const object, but reading a file must write the
            // binding, so the const is cast away.
            return const_cast<T&>(static_cast<const T&>(o)).DataSetBinding();
        });
        return i;
    }();
    return info;
}

TfrxDataSetItem* TfrxReportDataSets::Add()
{
    // The list owns the new item. The pointer stays valid until Clear or the list's end.
    items_.push_back(std::make_unique<TfrxDataSetItem>());
    return items_.back().get();
}

TfrxDataSetItem* TfrxReportDataSets::Find(const QString& name) const
{
    // A linear scan that returns the first item matching the name in any letter case.
    for (const auto& item : items_)
        if (item->DataSetBinding().DataSetName().compare(name, Qt::CaseInsensitive) == 0)
            return item.get();
    return nullptr;
}
