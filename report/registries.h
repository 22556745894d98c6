// Process-wide registries of the report model: the objects offered to the
// designer (by class, with category and flags) and the export filters that
// exist, in the order they were created (the order of the export menu).
#pragma once

#include "core/class_info.h"

#include <QList>
#include <QString>

class TfrxCustomExportFilter;

struct TfrxObjectItem {
    const ClassInfo* ClassRef = nullptr;
    QString ButtonHint;
    QString CategoryName;
    int ButtonImageIndex = -1;
    quint16 Flags = 0;
    int Category = 0; // 1 data sets and databases, 2 report objects, 4 dialog controls, or the caller's value
};

class TfrxObjectCollection {
public:
    // Enters the class (and registers it by name); the same class with the
    // same flags again changes nothing.
    void Register(const ClassInfo& info, const QString& buttonHint = {}, const QString& categoryName = {},
                  quint16 flags = 0, int imageIndex = -1, int category = 2);
    // Removes every entry of the class.
    void Unregister(const ClassInfo& info);
    int Count() const { return int(items_.size()); }
    const TfrxObjectItem& Items(int index) const { return items_.at(index); }

private:
    QList<TfrxObjectItem> items_;
};

class TfrxExportFilterCollection {
public:
    // Filters enter when constructed and leave when destroyed; no duplicates.
    void Register(TfrxCustomExportFilter* filter);
    void Unregister(TfrxCustomExportFilter* filter);
    int Count() const { return int(filters_.size()); }
    TfrxCustomExportFilter* Items(int index) const { return filters_.at(index); }

private:
    QList<TfrxCustomExportFilter*> filters_;
};

TfrxObjectCollection& frxObjects();
TfrxExportFilterCollection& frxExportFilters();
