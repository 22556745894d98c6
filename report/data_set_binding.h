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
    TfrxDataSetBinding() = default;
    TfrxDataSetBinding(const TfrxDataSetBinding& other);
    TfrxDataSetBinding& operator=(const TfrxDataSetBinding& other);
    ~TfrxDataSetBinding();

    TfrxComponent* DataSet() const { return dataSet_; }
    // Binds a data set (anything else unbinds) and takes its user name.
    void SetDataSet(TfrxComponent* dataSet);
    // The bound data set's user name, or the stored name while none is bound.
    QString DataSetName() const;
    void SetDataSetName(const QString& name);
    // Stores the name and binds the given data set (anything else unbinds).
    void Bind(const QString& name, TfrxComponent* dataSet);
    // Called by a data set being destroyed: every binding to it, in any
    // report, drops it.
    static void ForgetDataSet(const TfrxComponent* dataSet);

private:
    void point(TfrxComponent* dataSet);

    TfrxComponent* dataSet_ = nullptr;
    QString name_;
};

// Publishes DataSet (a reference written as the data set's name) and
// DataSetName, in that order, for a class that holds a binding. Setting
// DataSetName on a component of a report binds the data set the report
// finds by that name.
void AddDataSetProperties(ClassInfo& info, std::function<TfrxDataSetBinding&(const Persistent&)> binding);
