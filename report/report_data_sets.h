// The data sets a report uses, by reference or by name: the report's
// "Datasets" list, stored with the report file.
#pragma once

#include "core/class_info.h"
#include "report/data_set_binding.h"

#include <memory>
#include <vector>

class TfrxDataSetItem : public Persistent {
    VANTOR_PERSISTENT(TfrxDataSetItem)
public:
    TfrxDataSetBinding& DataSetBinding() { return dataSet_; }
    const TfrxDataSetBinding& DataSetBinding() const { return dataSet_; }

private:
    TfrxDataSetBinding dataSet_;
};

class TfrxReportDataSets {
public:
    TfrxDataSetItem* Add();
    int Count() const { return int(items_.size()); }
    TfrxDataSetItem* Items(int index) const { return items_.at(size_t(index)).get(); }
    void Clear() { items_.clear(); }
    // The item whose data set goes by that name (any letter case), or none.
    TfrxDataSetItem* Find(const QString& name) const;

private:
    std::vector<std::unique_ptr<TfrxDataSetItem>> items_;
};
