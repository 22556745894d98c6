/*
 * Reads and writes the members that scripts reach through an object. Each helper turns its
 * ParentValue into an object with VariantToObject, then either goes through the class's published
 * property table or calls the callback registered for it. readPublished and writePublished convert
 * between script values and a property's own form: character codes, line lists, Booleans and
 * object references. A method helper copies its parameters' values into args_, calls the new-style
 * or old-style callback with its upper-case name, then copies by-reference parameters back out of
 * args_.
 */
#include "script/class_members.h"

#include "core/exception.h"

#include "script/script_messages.h"

#include "script/script.h"

#include "script/proc_variable.h"

#include "core/class_info.h"
#include "script/object_reference.h"
#include "script/variant_ops.h"

namespace {

// A Char getter gives a character code, which becomes a one-character text; for example, code 65
// reads as "A". An Empty code, or no getter at all, reads as the empty text. A Lines property
// reads as one text with its lines joined by CR LF. Object and Component properties read as object
// references, and a missing getter gives a null reference.
Variant readPublished(const PropertyInfo& p, Persistent& object)
{
    switch (p.kind) {
    case PropertyKind::Char: {
        const Variant code = p.get ? p.get(object) : Variant();
        return code.isEmpty() ? Variant(QString()) : Variant(QString(QChar(char16_t(code.toInt()))));
    }
    case PropertyKind::Lines:
        return p.getLines ? Variant(p.getLines(object).join(QStringLiteral("\r\n"))) : Variant();
    case PropertyKind::Object:
    case PropertyKind::Component:
        return ObjectToVariant(p.getObject ? p.getObject(object) : nullptr);
    default:
        return p.get ? p.get(object) : Variant();
    }
}

// This mirrors readPublished. A Char property takes the code of the text's first character, or 0
// for an empty text. Lines splits the text on CR LF. A Component property resolves the reference
// to an object. A property with no setter for its kind is left unchanged without an error.
void writePublished(const PropertyInfo& p, Persistent& object, const Variant& value)
{
    switch (p.kind) {
    case PropertyKind::Char: {
        const QString text = value.toString();
        if (p.set)
            p.set(object, Variant(text.isEmpty() ? 0 : int(text[0].unicode())));
        break;
    }
    case PropertyKind::Boolean:
        // Only a value equal to True makes the property true; one that
        // cannot be compared with True (a text that reads as no Boolean)
        // makes it false.
        if (p.set) {
            bool on = false;
            try {
                on = VariantEqualsTrue(value);
            } catch (const Exception&) {
            }
            p.set(object, Variant(on));
        }
        break;
    case PropertyKind::Lines:
        if (p.setLines)
            p.setLines(object, value.toString().split(QStringLiteral("\r\n")));
        break;
    case PropertyKind::Component:
        if (p.setObject)
            p.setObject(object, VariantToObject(value));
        break;
    case PropertyKind::Object:
        break; // owned sub-objects are changed through their own properties
    default:
        if (p.set)
            p.set(object, value);
        break;
    }
}

} // namespace

TfsPropertyHelper::TfsPropertyHelper(const QString& name, TfsVarType typ, const QString& typeName, const ClassInfo* classRef)
    : TfsCustomHelper(name, typ, typeName), ClassRef(classRef)
{
}

// The published table wins over OnGetValue. A published property of a null object reads as an
// Empty Variant. A callback is called even when the object is null.
Variant TfsPropertyHelper::ReadValue()
{
    Persistent* object = VariantToObject(ParentValue);
    Variant result;
    if (Published) {
        if (object)
            result = readPublished(*Published, *object);
    } else if (OnGetValue) {
        result = OnGetValue(object, ClassRef, UpperName());
    }
    // Getters of Boolean properties may answer with any ordinal: 0 is
    // False, everything else True.
    if (Typ == fvtBool && result.type() != varBoolean)
        result = Variant(!(result.isEmpty() || (result.isNumeric() && result.toDouble() == 0)));
    return result;
}

// Read-only members ignore writes without raising. Otherwise writes go through the same dispatch
// as ReadValue.
void TfsPropertyHelper::WriteValue(const Variant& value)
{
    if (IsReadOnly)
        return;
    Persistent* object = VariantToObject(ParentValue);
    if (Published) {
        if (object)
            writePublished(*Published, *object, value);
    } else if (OnSetValue) {
        OnSetValue(object, ClassRef, value, UpperName());
    }
}

TfsMethodHelper::TfsMethodHelper(const QString& name, TfsVarType typ, const QString& typeName, const ClassInfo* classRef)
    : TfsCustomHelper(name, typ, typeName), ClassRef(classRef)
{
}

Variant TfsMethodHelper::Arg(int index) const
{
    return index >= 0 && size_t(index) < args_.size() ? args_[size_t(index)] : Variant();
}

void TfsMethodHelper::SetArg(int index, const Variant& value)
{
    if (index >= 0 && size_t(index) < args_.size())
        args_[size_t(index)] = value;
}

// Example: an indexed property with two index parameters, being written. args_ becomes [p0, p1,
// written] and the callback gets the upper-case name plus ".SET". If no callback is set, the
// result is Integer 0.
Variant TfsMethodHelper::call(const QString& suffix, const Variant* written)
{
    args_.clear();
    for (int i = 0; i < ParamCount(); ++i)
        args_.push_back(Params(i)->Value());
    if (written)
        args_.push_back(*written);

    Persistent* object = VariantToObject(ParentValue);
    const QString name = suffix.isEmpty() ? UpperName() : UpperName() + suffix;
    Variant result = Variant(0);
    if (OnCallNew)
        result = OnCallNew(object, ClassRef, name, *this);
    else if (OnCall)
        result = OnCall(object, ClassRef, name, args_);

    // The size check covers a callback that shrank args_; old-style callbacks get the vector by
    // reference. Var parameters take what the callback left in their slot, including changes made
    // through SetArg.
    for (int i = 0; i < ParamCount(); ++i)
        if (Params(i)->IsVarParam && size_t(i) < args_.size())
            Params(i)->SetValue(args_[size_t(i)]);
    return result;
}

Variant TfsMethodHelper::ReadValue()
{
    // An index method reads as "<NAME>.GET" with only the index arguments. A plain method is
    // called under its own name.
    return call(IndexMethod ? QStringLiteral(".GET") : QString(), nullptr);
}

void TfsMethodHelper::WriteValue(const Variant& value)
{
    // Writing to a method that is not an indexed property does nothing.
    if (IndexMethod)
        call(QStringLiteral(".SET"), &value);
}

TfsComponentHelper::TfsComponentHelper(const QString& name, const QString& typeName, Persistent* component)
    : TfsCustomHelper(name, fvtClass, typeName), Component(component)
{
}

Variant TfsComponentHelper::ReadValue()
{
    return ObjectToVariant(Component);
}

TfsEventHelper::TfsEventHelper(const QString& name, const QString& eventClass, const ClassInfo* classRef)
    : TfsCustomHelper(name, fvtString, QStringLiteral("String")), EventClass(eventClass), ClassRef(classRef)
{
}

// The text "0" clears the handler. Any other text must name a procedure that Prog can find.
// Otherwise EventError is raised, even when the object has no such event. The stored handler is
// the procedure's own spelling of its name, not the text as given.
void TfsEventHelper::WriteValue(const Variant& value)
{
    Persistent* object = VariantToObject(ParentValue);
    const PropertyInfo* event = object ? object->classInfo().findProperty(Name()) : nullptr;
    const QString text = value.toString();
    QString handler;
    if (text != u"0") {
        // With no program set, nothing is found, so the write raises.
        TfsCustomVariable* symbol = Prog ? Prog->FindSymbol(text) : nullptr;
        auto* proc = dynamic_cast<TfsProcVariable*>(symbol);
        if (!proc)
            throw Exception(ScriptMessages().EventError);
        handler = proc->Name();
    }
    // The event is looked up by the member's name. It is set only when the property is of Event
    // kind and has a setter.
    if (object && event && event->kind == PropertyKind::Event && event->set)
        event->set(*object, Variant(handler));
}
