// Members of script classes and library functions: properties, methods and
// owned components, each read and written through the object it belongs to.
#pragma once

#include "script/custom_variable.h"

#include <functional>
#include <vector>

class ClassInfo;
class Persistent;
class TfsMethodHelper;
class TfsScript;
struct PropertyInfo;

// Old-style method callback: arguments in an array; by-reference parameters
// are taken back from it after the call.
using TfsCallMethod = std::function<Variant(Persistent* instance, const ClassInfo* classType,
                                            const QString& methodName, std::vector<Variant>& params)>;
// New-style method callback: the callee reads its arguments from the helper.
using TfsCallMethodNew = std::function<Variant(Persistent* instance, const ClassInfo* classType,
                                               const QString& methodName, TfsMethodHelper& caller)>;
using TfsGetValueEvent = std::function<Variant(Persistent* instance, const ClassInfo* classType, const QString& propName)>;
using TfsSetValueEvent = std::function<void(Persistent* instance, const ClassInfo* classType, const Variant& value,
                                            const QString& propName)>;

// A member reached through a parent value: the parent symbol, its value
// and the program are set just before each access.
class TfsCustomHelper : public TfsCustomVariable {
public:
    using TfsCustomVariable::TfsCustomVariable;

    TfsCustomVariable* ParentRef = nullptr;
    Variant ParentValue;
    TfsScript* Prog = nullptr;
};

class TfsPropertyHelper : public TfsCustomHelper {
public:
    TfsPropertyHelper(const QString& name, TfsVarType typ, const QString& typeName, const ClassInfo* classRef);

    const ClassInfo* ClassRef;
    // Set for published properties, which are read and written through the
    // class's property table rather than through callbacks.
    const PropertyInfo* Published = nullptr;
    TfsGetValueEvent OnGetValue;
    TfsSetValueEvent OnSetValue;

    Variant ReadValue() override;
    void WriteValue(const Variant& value) override;
};

class TfsMethodHelper : public TfsCustomHelper {
public:
    TfsMethodHelper(const QString& name, TfsVarType typ, const QString& typeName, const ClassInfo* classRef);

    const ClassInfo* ClassRef;
    QString Syntax;
    QString Category;
    QString Description;
    bool IndexMethod = false;
    TfsCallMethod OnCall;
    TfsCallMethodNew OnCallNew;

    // For new-style callbacks: the argument of parameter `index`; the index
    // equal to the parameter count is the value being written (".SET").
    Variant Arg(int index) const;
    void SetArg(int index, const Variant& value);

    Variant ReadValue() override;
    void WriteValue(const Variant& value) override;

private:
    Variant call(const QString& suffix, const Variant* written);
    std::vector<Variant> args_;
};

// An owned component of a form-like object, reached by its name.
class TfsComponentHelper : public TfsCustomHelper {
public:
    TfsComponentHelper(const QString& name, const QString& typeName, Persistent* component);

    Persistent* Component;
    Variant ReadValue() override;
};

// An event of an object: assigning a script procedure's name binds the
// procedure to the event (the object keeps the name and the report calls the
// procedure when the event fires); "0" unbinds it. Reads as the empty text.
class TfsEventHelper : public TfsCustomHelper {
public:
    TfsEventHelper(const QString& name, const QString& eventClass, const ClassInfo* classRef);

    QString EventClass;
    const ClassInfo* ClassRef;

    Variant ReadValue() override { return Variant(QString()); }
    // Raises "Event handler must be a procedure" for a name that is not one.
    void WriteValue(const Variant& value) override;
};
