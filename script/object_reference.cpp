#include "script/object_reference.h"

#include "core/class_info.h"

#include <map>

namespace {

// Classes handed to scripts, by upper-case name: a class reference travels
// as its name, so no value a script computes can stand for an address.
std::map<QString, const ClassInfo*>& knownClasses()
{
    static std::map<QString, const ClassInfo*> classes;
    return classes;
}

const QString kClassPrefix = QStringLiteral("class:");

} // namespace

Variant ObjectToVariant(Persistent* object)
{
    return Variant::fromObject(object);
}

Persistent* VariantToObject(const Variant& value)
{
    return value.isObject() ? value.toObject() : nullptr;
}

Variant ClassToVariant(const ClassInfo* classInfo)
{
    if (!classInfo)
        return Variant::null();
    knownClasses()[classInfo->name().toUpper()] = classInfo;
    return Variant(kClassPrefix + classInfo->name());
}

const ClassInfo* VariantToClass(const Variant& value)
{
    if (value.type() != varOleStr)
        return nullptr;
    const QString text = value.toString();
    if (!text.startsWith(kClassPrefix))
        return nullptr;
    const QString key = text.mid(kClassPrefix.size()).toUpper();
    const auto found = knownClasses().find(key);
    if (found != knownClasses().end())
        return found->second;
    return classRegistry().Find(key);
}
