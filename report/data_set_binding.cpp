#include "report/data_set_binding.h"

#include "report/component.h"
#include "report/data_set.h"
#include "report/report.h"

#include <mutex>
#include <unordered_set>

namespace {

bool isDataSet(const TfrxComponent* component)
{
    return component && component->InheritsFrom(QStringLiteral("TfrxDataSet"));
}

// The bindings that hold a data set: a data set may belong to the program
// rather than to the report, and may go first.
struct BoundList {
    std::mutex lock;
    std::unordered_set<TfrxDataSetBinding*> items;
};

BoundList& boundList()
{
    static BoundList list;
    return list;
}

} // namespace

TfrxDataSetBinding::TfrxDataSetBinding(const TfrxDataSetBinding& other) : name_(other.name_)
{
    point(other.dataSet_);
}

TfrxDataSetBinding& TfrxDataSetBinding::operator=(const TfrxDataSetBinding& other)
{
    if (&other != this) {
        name_ = other.name_;
        point(other.dataSet_);
    }
    return *this;
}

TfrxDataSetBinding::~TfrxDataSetBinding()
{
    point(nullptr);
}

void TfrxDataSetBinding::point(TfrxComponent* dataSet)
{
    if (dataSet_ == dataSet)
        return;
    BoundList& list = boundList();
    std::lock_guard guard(list.lock);
    if (dataSet)
        list.items.insert(this);
    else
        list.items.erase(this);
    dataSet_ = dataSet;
}

void TfrxDataSetBinding::ForgetDataSet(const TfrxComponent* dataSet)
{
    BoundList& list = boundList();
    std::lock_guard guard(list.lock);
    for (auto it = list.items.begin(); it != list.items.end();) {
        TfrxDataSetBinding* binding = *it;
        if (binding->dataSet_ == dataSet) {
            // The name stays for a data set of the same name made later.
            binding->name_ = binding->DataSetName();
            binding->dataSet_ = nullptr;
            it = list.items.erase(it);
        } else {
            ++it;
        }
    }
}

void TfrxDataSetBinding::SetDataSet(TfrxComponent* dataSet)
{
    point(isDataSet(dataSet) ? dataSet : nullptr);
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
    point(nullptr);
    name_ = name;
}

void TfrxDataSetBinding::Bind(const QString& name, TfrxComponent* dataSet)
{
    point(isDataSet(dataSet) ? dataSet : nullptr);
    name_ = name;
}

void AddDataSetProperties(ClassInfo& info, std::function<TfrxDataSetBinding&(const Persistent&)> binding)
{
    PropertyInfo dataSet;
    dataSet.name = QStringLiteral("DataSet");
    dataSet.kind = PropertyKind::Component;
    // Typed as a data set, so that scripts reach its members through it
    // (MasterData1.DataSet.RecNo).
    dataSet.objectClass = &TfrxDataSet::staticClassInfo();
    dataSet.getObject = [binding](const Persistent& o) -> Persistent* { return binding(o).DataSet(); };
    dataSet.setObject = [binding](Persistent& o, Persistent* target) {
        binding(o).SetDataSet(dynamic_cast<TfrxComponent*>(target));
    };
    info.addProperty(std::move(dataSet));

    PropertyInfo name;
    name.name = QStringLiteral("DataSetName");
    name.kind = PropertyKind::Text;
    name.get = [binding](const Persistent& o) { return Variant(binding(o).DataSetName()); };
    name.set = [binding](Persistent& o, const Variant& v) {
        TfrxDataSetBinding& link = binding(o);
        const QString text = v.toString();
        auto* component = dynamic_cast<TfrxComponent*>(&o);
        TfrxReport* report = component ? component->Report() : nullptr;
        if (!report) {
            link.SetDataSetName(text);
            return;
        }
        // A view read from a file or changed by a script finds its data set
        // by the name, as bands do; a name the report does not know may keep
        // the current data set (the lookup decides).
        link.Bind(text, report->FindDataSet(dynamic_cast<TfrxDataSet*>(link.DataSet()), text));
    };
    info.addProperty(std::move(name));
}
