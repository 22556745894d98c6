/*
 * Builds the script view of one class. The constructor maps each published property to a property
 * helper through kindOf, then adds one optional Variant parameter that carries a type-cast
 * argument. The Define functions let library code add methods, constructors, plain, indexed and
 * default properties, events and components. Each appends to members_, events going to the front,
 * and returns a raw pointer whose helper stays owned by the class. FindMember searches this class
 * and then its ancestors, which it finds by name through the program.
 */
#include "script/class_variable.h"

#include "core/class_info.h"
#include "script/object_reference.h"
#include "script/script.h"

namespace {

// The script kind and type name of a published property.
std::pair<TfsVarType, QString> kindOf(const PropertyInfo& p)
{
    // Kinds not listed, such as integer-like ones, become fvtInt "Integer". Enumerations and sets
    // take the enumeration's name when it is known. Object kinds take their class name, or
    // "TObject" when no class is given.
    switch (p.kind) {
    case PropertyKind::Char:
        return {fvtChar, QStringLiteral("Char")};
    case PropertyKind::Boolean:
        return {fvtBool, QStringLiteral("Boolean")};
    case PropertyKind::Enumeration:
    case PropertyKind::Set:
        return {fvtEnum, p.enumInfo ? p.enumInfo->name : QStringLiteral("Integer")};
    case PropertyKind::Float:
        return {fvtFloat, QStringLiteral("Extended")};
    case PropertyKind::Text:
    case PropertyKind::Lines:
    case PropertyKind::Event: // the name of the script procedure that handles it
        return {fvtString, QStringLiteral("String")};
    case PropertyKind::Object:
    case PropertyKind::Component:
        return {fvtClass, p.objectClass ? p.objectClass->name() : QStringLiteral("TObject")};
    case PropertyKind::Variant:
        return {fvtVariant, QStringLiteral("Variant")};
    default:
        return {fvtInt, QStringLiteral("Integer")};
    }
}

// Ancestor chains are short; this only stops a class that names itself.
constexpr int kMaxAncestors = 64;

} // namespace

// classRef must not be null, since the name comes from it.
TfsClassVariable::TfsClassVariable(const ClassInfo* classRef, const QString& ancestor, TfsScript* program)
    : TfsCustomVariable(classRef->name(), fvtClass, classRef->name()), ClassRef(classRef), Ancestor(ancestor),
      program_(program)
{
    for (const PropertyInfo* p : classRef->properties()) {
        const auto [kind, typeName] = kindOf(*p);
        auto member = std::make_unique<TfsPropertyHelper>(p->name, kind, typeName, classRef);
        member->Published = p;
        // Object properties are made read-only because writePublished ignores writes to them.
        member->IsReadOnly = p->readOnly || p->kind == PropertyKind::Object;
        members_.push_back(std::move(member));
    }
    // The optional argument of a type cast, Class(Value).
    auto cast = std::make_unique<TfsParamItem>(QString(), fvtVariant, QStringLiteral("Variant"), true, false);
    // Null stands for no cast argument. ReadValue uses it to tell a plain Class from Class(Value).
    cast->SetStoredValue(Variant::null());
    Add(std::move(cast));
}

TfsCustomHelper* TfsClassVariable::FindMember(const QString& name) const
{
    const TfsClassVariable* cls = this;
    // The depth limit makes a cycle such as A to B to A end with nullptr after 64 steps instead of
    // looping forever.
    for (int depth = 0; cls && depth < kMaxAncestors; ++depth) {
        for (const auto& m : cls->members_)
            if (m->Name().compare(name, Qt::CaseInsensitive) == 0)
                return m.get();
        // An empty ancestor name, or one the program cannot find, ends the search.
        cls = cls->Ancestor.isEmpty() ? nullptr : program_->FindClassSymbol(cls->Ancestor);
    }
    return nullptr;
}

TfsMethodHelper* TfsClassVariable::DefineClassMethod(const QString& syntax, TfsCallMethodNew callback)
{
    std::unique_ptr<TfsMethodHelper> m = program_->CreateMethod(syntax, ClassRef);
    m->OnCallNew = std::move(callback);
    TfsMethodHelper* raw = m.get();
    members_.push_back(std::move(m));
    return raw;
}

TfsMethodHelper* TfsClassVariable::DefineClassConstructor(const QString& syntax, TfsCallMethodNew callback)
{
    // "constructor Create(...)" becomes "function Create(...): Constructor",
    // so that its result is of the registered type Constructor.
    QString text = syntax.trimmed();
    // Only the leading run of letters is replaced, and the syntax is trimmed first so that a
    // leading space cannot leave that run empty. Example: "constructor Create(X: Integer)" becomes
    // "function Create(X: Integer): Constructor".
    qsizetype end = 0;
    while (end < text.size() && text[end].isLetter())
        ++end;
    text = QStringLiteral("function") + text.mid(end) + QStringLiteral(": Constructor");
    return DefineClassMethod(text, std::move(callback));
}

TfsPropertyHelper* TfsClassVariable::DefineClassProperty(const QString& name, const QString& typeName,
                                                         TfsGetValueEvent getter, TfsSetValueEvent setter)
{
    // The kind comes from the registered type name. With no setter the property is read-only, so
    // its writes are ignored.
    auto p = std::make_unique<TfsPropertyHelper>(name, program_->TypeKind(typeName), typeName, ClassRef);
    p->IsReadOnly = !setter;
    p->OnGetValue = std::move(getter);
    p->OnSetValue = std::move(setter);
    TfsPropertyHelper* raw = p.get();
    members_.push_back(std::move(p));
    return raw;
}

TfsMethodHelper* TfsClassVariable::DefineIndexedProperty(const QString& name, const QString& indexTypes,
                                                         const QString& resultType, TfsCallMethodNew callback,
                                                         bool readOnly)
{
    // Example: name "Cells" with indexTypes "Integer, String" and result "Variant" gives "function
    // Cells(p0: Integer; p1: String): Variant". IndexMethod then makes reads and writes call the
    // callback with ".GET" or ".SET" added to the name.
    QStringList params;
    const QStringList types = indexTypes.split(u',');
    for (qsizetype i = 0; i < types.size(); ++i)
        params << QStringLiteral("p%1: %2").arg(i).arg(types[i].trimmed());
    TfsMethodHelper* m = DefineClassMethod(
        QStringLiteral("function %1(%2): %3").arg(name, params.join(QStringLiteral("; ")), resultType), std::move(callback));
    m->IndexMethod = true;
    m->IsReadOnly = readOnly;
    return m;
}

TfsMethodHelper* TfsClassVariable::DefineDefaultProperty(const QString& name, const QString& indexTypes,
                                                         const QString& resultType, TfsCallMethodNew callback,
                                                         bool readOnly)
{
    TfsMethodHelper* m = DefineIndexedProperty(name, indexTypes, resultType, std::move(callback), readOnly);
    // Calling this again replaces the earlier default property; the last definition wins.
    DefProperty = m;
    return m;
}

TfsEventHelper* TfsClassVariable::DefineClassEvent(const QString& name, const QString& eventClass)
{
    auto e = std::make_unique<TfsEventHelper>(name, eventClass, ClassRef);
    TfsEventHelper* raw = e.get();
    // Putting the event at the front matters because the constructor already added the published
    // Event-kind property as a String property helper. FindMember returns the first match, so the
    // event helper is found before that one.
    members_.insert(members_.begin(), std::move(e));
    return raw;
}

TfsComponentHelper* TfsClassVariable::DefineComponentMember(const QString& name, const QString& typeName,
                                                            Persistent* component)
{
    auto c = std::make_unique<TfsComponentHelper>(name, typeName, component);
    TfsComponentHelper* raw = c.get();
    members_.push_back(std::move(c));
    return raw;
}

Variant TfsClassVariable::ReadValue()
{
    TfsParamItem* cast = Params(0);
    const Variant argument = cast->StoredValue();
    // The argument is cleared before it is returned, so the next read of the plain class name
    // gives the class again.
    cast->SetStoredValue(Variant::null());
    if (!argument.isNull())
        return argument;
    return ClassToVariant(ClassRef);
}
