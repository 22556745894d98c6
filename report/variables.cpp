/*
 * Keeps a list of named variants. Lookups ignore letter case and the first match wins; Set updates
 * the item it finds or appends a new one, and Get answers null for an unknown name.
 * frxGlobalVariables is a single list for the whole process, created on first use.
 */
#include "report/variables.h"

void TfrxVariable::Assign(const TfrxVariable& source)
{
    Name = source.Name;
    Value = source.Value;
}

const ClassInfo& TfrxVariable::staticClassInfo()
{
    using T = TfrxVariable;
    static const ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TfrxVariable"), nullptr, [](Persistent*) { return new T; });
        PropertyBuilder<T> b(i);
        b.text("Name", &T::Name, &T::Name);
        b.variant("Value", &T::Value, &T::Value);
        return i;
    }();
    return info;
}

TfrxVariable* TfrxVariables::Add()
{
    items_.push_back(std::make_unique<TfrxVariable>());
    return items_.back().get();
}

void TfrxVariables::Assign(const TfrxVariables& source)
{
    if (&source == this)
        return;
    // The self-assignment guard matters because Clear would otherwise destroy the source before it
    // is copied.
    Clear();
    for (const auto& item : source.items_)
        Add()->Assign(*item);
}

int TfrxVariables::IndexOf(const QString& name) const
{
    // The lookup is a linear scan, so each Get or Set costs one pass over the list.
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

Variant TfrxVariables::Get(const QString& name) const
{
    const int index = IndexOf(name);
    // A missing name and a stored null value give the same answer.
    return index < 0 ? Variant::null() : items_[size_t(index)]->Value;
}

void TfrxVariables::Set(const QString& name, const Variant& value)
{
    const int index = IndexOf(name);
    TfrxVariable* item = index < 0 ? Add() : items_[size_t(index)].get();
    // Only a new item takes the given spelling: setting "copyname0" after "CopyName0" keeps
    // "CopyName0".
    if (index < 0)
        item->Name = name;
    item->Value = value;
}

TfrxVariables& frxGlobalVariables()
{
    static TfrxVariables variables;
    return variables;
}
