// The report's variables: named values, a text value being an expression.
// A name beginning with a blank heads a category of the list; it is found
// like any other name, blank included.
#pragma once

#include "core/class_info.h"
#include "core/variant.h"

#include <QString>

#include <memory>
#include <vector>

class TfrxVariable : public Persistent {
    VANTOR_PERSISTENT(TfrxVariable)
public:
    QString Name;
    Variant Value = Variant::null();

    void Assign(const TfrxVariable& source);
};

class TfrxVariables {
public:
    TfrxVariable* Add();
    int Count() const { return int(items_.size()); }
    TfrxVariable* Items(int index) const { return items_.at(size_t(index)).get(); }
    void Clear() { items_.clear(); }
    void Assign(const TfrxVariables& source);

    // The first item of that name, any letter case; -1 when there is none.
    int IndexOf(const QString& name) const;
    // The value of the named item, Null when there is none.
    Variant Get(const QString& name) const;
    // Replaces the named item's value, or appends an item with that name.
    void Set(const QString& name, const Variant& value);

private:
    std::vector<std::unique_ptr<TfrxVariable>> items_;
};

// The process-wide variables every report script sees by this name; the copy
// names "CopyName0", "CopyName1"... are looked up here.
TfrxVariables& frxGlobalVariables();

// Values keyed by any Variant, matched by the key's text in any letter case;
// a missing key reads as Null and is appended when written. Offered to scripts.
class TfrxArray {
public:
    int Count() const { return variables_.Count(); }
    int IndexOf(const Variant& key) const { return variables_.IndexOf(key.toString()); }
    Variant Get(const Variant& key) const { return variables_.Get(key.toString()); }
    void Set(const Variant& key, const Variant& value) { variables_.Set(key.toString(), value); }
    void Clear() { variables_.Clear(); }

private:
    TfrxVariables variables_;
};
