/*
 * Keeps a mutex-guarded, process-wide list of live data sets, which each data set joins in its
 * constructor and leaves in its destructor once its bindings are cleared. The base data set walks
 * a record number: First resets it, and Next advances it and, for a range ending by count, stops
 * on the last record and flags the end. After each step the matching event runs if one is set. The
 * user data set asks its value events for field values.
 */
#include "report/data_set.h"

#include "core/exception.h"
#include "report/data_set_binding.h"
#include "resources/resources.h"

#include <algorithm>
#include <mutex>

namespace {

// Every data set of the process, for scripts and reports that look one up by
// name. Data sets are made and freed on whichever thread loads or builds a
// report.
struct DataSetList {
    std::mutex lock; // guards items
    std::vector<TfrxDataSet*> items;
};

// Function-local static, made on first use.
DataSetList& dataSetList()
{
    static DataSetList list;
    return list;
}

} // namespace

const EnumInfo& rangeBeginEnum()
{
    static const EnumInfo e{QStringLiteral("TfrxRangeBegin"), {QStringLiteral("rbFirst"), QStringLiteral("rbCurrent")}};
    return e;
}

const EnumInfo& rangeEndEnum()
{
    static const EnumInfo e{QStringLiteral("TfrxRangeEnd"),
                            {QStringLiteral("reLast"), QStringLiteral("reCurrent"), QStringLiteral("reCount")}};
    return e;
}

TfrxDataSet::TfrxDataSet(TfrxComponent* owner) : TfrxDialogComponent(owner)
{
    DataSetList& list = dataSetList();
    std::lock_guard guard(list.lock);
    list.items.push_back(this);
}

TfrxDataSet::~TfrxDataSet()
{
    // Views, bands and pages of any report that print from this data set.
    TfrxDataSetBinding::ForgetDataSet(this);
    DataSetList& list = dataSetList();
    std::lock_guard guard(list.lock);
    // Erase-remove drops every entry equal to this pointer.
    list.items.erase(std::remove(list.items.begin(), list.items.end(), this), list.items.end());
}

std::vector<TfrxDataSet*> AllDataSets()
{
    DataSetList& list = dataSetList();
    std::lock_guard guard(list.lock);
    // Returned by copy, so the caller iterates without holding the lock; the copy does not keep
    // the data sets alive.
    return list.items;
}

void TfrxDataSet::SetUserName(const QString& value)
{
    // A name of only spaces, such as "  ", is refused as well as an empty one.
    if (value.trimmed().isEmpty())
        throw Exception(Resources().Get(QStringLiteral("prInvProp")));
    userName_ = value;
}

QString TfrxDataSet::DisplayText(const QString&) { return QString(); }
// The base answers every field with a width of 10, numeric type and a null value.
int TfrxDataSet::DisplayWidth(const QString&) { return 10; }
TfrxFieldType TfrxDataSet::FieldType(const QString&) { return fftNumeric; }
Variant TfrxDataSet::Value(const QString&) { return Variant::null(); }

void TfrxDataSet::Open()
{
    if (OnOpen)
        OnOpen(this);
}

void TfrxDataSet::Close()
{
    if (OnClose)
        OnClose(this);
}

void TfrxDataSet::First()
{
    recNo_ = 0;
    // Clearing the end flag lets a walk that has ended start again.
    eof_ = false;
    if (OnFirst)
        OnFirst(this);
}

void TfrxDataSet::Next()
{
    eof_ = false;
    ++recNo_;
    // For a count-limited range the step past the end is undone: with RangeEndCount 2, moving from
    // record 1 to 2 sets recNo back to 1 and flags the end, and OnNext is not called.
    if (RangeEnd == reCount && recNo_ >= RangeEndCount) {
        recNo_ = RangeEndCount - 1;
        eof_ = true;
        return;
    }
    if (OnNext)
        OnNext(this);
}

void TfrxDataSet::Prior()
{
    --recNo_;
    if (OnPrior)
        OnPrior(this);
}

bool TfrxDataSet::Eof()
{
    // Without a count-limited range the result is false unless OnCheckEOF, which gets it by
    // reference, sets it.
    bool result = RangeEnd == reCount && (recNo_ >= RangeEndCount || eof_);
    if (OnCheckEOF)
        OnCheckEOF(this, result);
    return result;
}

int TfrxDataSet::RecordCount()
{
    // A count is known only for a range from the first record ending by count; any other range
    // gives 0.
    return RangeBegin == rbFirst && RangeEnd == reCount ? RangeEndCount : 0;
}

bool TfrxDataSet::HasField(const QString& name)
{
    QStringList fields;
    // The base data set lists no fields, so HasField on it is always false.
    GetFieldList(fields);
    // Field names are looked up as the text list looks up its lines: without
    // regard to letter case, as data-set and object names are.
    return fields.contains(name, Qt::CaseInsensitive);
}

const ClassInfo& TfrxDataSet::staticClassInfo()
{
    using T = TfrxDataSet;
    static const ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TfrxDataSet"), &TfrxDialogComponent::staticClassInfo(),
                    [](Persistent* owner) { return new T(ClassCast<TfrxComponent>(owner)); });
        PropertyBuilder<T> b(i);
        b.boolean("Enabled", &T::Enabled, &T::Enabled, true);
        // Names in the order of the TfrxRangeBegin and TfrxRangeEnd enumerators declared in the
        // header.
        b.enumeration("RangeBegin", rangeBeginEnum(), &T::RangeBegin, &T::RangeBegin, rbFirst);
        b.enumeration("RangeEnd", rangeEndEnum(), &T::RangeEnd, &T::RangeEnd, reLast);
        b.integer("RangeEndCount", &T::RangeEndCount, &T::RangeEndCount, 0);
        b.text("UserName", &T::UserName, &T::SetUserName);
        return i;
    }();
    return info;
}

QString TfrxUserDataSet::DisplayText(const QString& field)
{
    return Value(field).toString();
}

Variant TfrxUserDataSet::Value(const QString& field)
{
    Variant value = Variant::null();
    // Both events run in turn, the second seeing what the first wrote; with neither set the value
    // stays null.
    if (OnGetValue)
        OnGetValue(field, value);
    if (OnNewGetValue)
        OnNewGetValue(this, field, value);
    return value;
}

const ClassInfo& TfrxUserDataSet::staticClassInfo()
{
    using T = TfrxUserDataSet;
    static const ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TfrxUserDataSet"), &TfrxDataSet::staticClassInfo(),
                    [](Persistent* owner) { return new T(ClassCast<TfrxComponent>(owner)); });
        PropertyBuilder<T> b(i);
        b.lines("Fields", &T::Fields, &T::Fields);
        return i;
    }();
    return info;
}
