#include "report/data_set_binding.h"

#include "report/component.h"

namespace {

bool isDataSet(const TfrxComponent* component)
{
    return component && component->InheritsFrom(QStringLiteral("TfrxDataSet"));
}

} // namespace

void TfrxDataSetBinding::SetDataSet(TfrxComponent* dataSet)
{
    dataSet_ = isDataSet(dataSet) ? dataSet : nullptr;
    name_ = dataSet_ ? DataSetName() : QString();
}

QString TfrxDataSetBinding::DataSetName() const
{
    if (!dataSet_)
        return name_;
    // A data set is known to reports by its user name; the component name
    // stands in for one that publishes none.
    if (const PropertyInfo* userName = dataSet_->classInfo().findProperty(QStringLiteral("UserName")))
        if (userName->get)
            return userName->get(*dataSet_).toString();
    return dataSet_->Name();
}

void TfrxDataSetBinding::SetDataSetName(const QString& name)
{
    if (dataSet_ && DataSetName().compare(name, Qt::CaseInsensitive) == 0)
        return;
    // Looking a name up needs the report's data-set list; until a data set
    // is bound the name is what the object carries.
    dataSet_ = nullptr;
    name_ = name;
}

void TfrxDataSetBinding::DataSetDestroyed(const TfrxComponent* dataSet)
{
    if (dataSet_ && dataSet_ == dataSet) {
        name_ = DataSetName();
        dataSet_ = nullptr;
    }
}

void AddDataSetProperties(ClassInfo& info, std::function<TfrxDataSetBinding&(const Persistent&)> binding)
{
    PropertyInfo dataSet;
    dataSet.name = QStringLiteral("DataSet");
    dataSet.kind = PropertyKind::Component;
    // The data-set classes derive from the dialog components.
    dataSet.objectClass = &TfrxDialogComponent::staticClassInfo();
    dataSet.getObject = [binding](const Persistent& o) -> Persistent* { return binding(o).DataSet(); };
    dataSet.setObject = [binding](Persistent& o, Persistent* target) {
        binding(o).SetDataSet(dynamic_cast<TfrxComponent*>(target));
    };
    info.addProperty(std::move(dataSet));

    PropertyInfo name;
    name.name = QStringLiteral("DataSetName");
    name.kind = PropertyKind::Text;
    name.get = [binding](const Persistent& o) { return Variant(binding(o).DataSetName()); };
    name.set = [binding](Persistent& o, const Variant& v) { binding(o).SetDataSetName(v.toString()); };
    info.addProperty(std::move(name));
}
