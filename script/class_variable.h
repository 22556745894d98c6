// A class known to scripts: its published properties, the methods and
// properties library modules add, and its default (indexed) property.
#pragma once

#include "script/class_members.h"

#include <memory>
#include <vector>

class TfsClassVariable : public TfsCustomVariable {
public:
    // Adds one property member per published property of the class.
    TfsClassVariable(const ClassInfo* classRef, const QString& ancestor, TfsScript* program);

    const ClassInfo* ClassRef;
    QString Ancestor;
    TfsCustomHelper* DefProperty = nullptr; // one of the members

    int MembersCount() const { return int(members_.size()); }
    TfsCustomHelper* Members(int index) const { return members_[size_t(index)].get(); }
    // Own members first (case-insensitive, first match), then the ancestor's.
    TfsCustomHelper* FindMember(const QString& name) const;

    TfsMethodHelper* DefineClassMethod(const QString& syntax, TfsCallMethodNew callback);
    TfsMethodHelper* DefineClassConstructor(const QString& syntax, TfsCallMethodNew callback);
    TfsPropertyHelper* DefineClassProperty(const QString& name, const QString& typeName, TfsGetValueEvent getter,
                                           TfsSetValueEvent setter = {});
    TfsMethodHelper* DefineIndexedProperty(const QString& name, const QString& indexTypes, const QString& resultType,
                                           TfsCallMethodNew callback, bool readOnly = false);
    TfsMethodHelper* DefineDefaultProperty(const QString& name, const QString& indexTypes, const QString& resultType,
                                           TfsCallMethodNew callback, bool readOnly = false);
    // Found before a published property of the same name.
    TfsEventHelper* DefineClassEvent(const QString& name, const QString& eventClass);
    TfsComponentHelper* DefineComponentMember(const QString& name, const QString& typeName, Persistent* component);

    // With an argument (a type cast) the argument, otherwise the class itself.
    Variant ReadValue() override;

private:
    TfsScript* program_;
    std::vector<std::unique_ptr<TfsCustomHelper>> members_;
};
