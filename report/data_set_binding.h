// The link of a report page, data band or view to a data set: the data set
// once bound, or the name it is known by until one is. Data sets are
// components of the class TfrxDataSet and its descendants.
#pragma once

#include "core/class_info.h"

#include <QString>

#include <functional>

class TfrxComponent;

class TfrxDataSetBinding {
public:
    TfrxComponent* DataSet() const { return dataSet_; }
    // Binds a data set (anything else unbinds) and takes its user name.
    void SetDataSet(TfrxComponent* dataSet);
    // The bound data set's user name, or the stored name while none is bound.
    QString DataSetName() const;
    void SetDataSetName(const QString& name);
    // Drops the binding when the data set goes away; the name stays.
    void DataSetDestroyed(const TfrxComponent* dataSet);

private:
    TfrxComponent* dataSet_ = nullptr;
    QString name_;
};

// Publishes DataSet (a reference written as the data set's name) and
// DataSetName, in that order, for a class that holds a binding.
void AddDataSetProperties(ClassInfo& info, std::function<TfrxDataSetBinding&(const Persistent&)> binding);
