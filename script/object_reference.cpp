#include "script/object_reference.h"

#include "core/class_info.h"

#include <cstdint>

Variant ObjectToVariant(Persistent* object)
{
    return Variant(int64_t(reinterpret_cast<intptr_t>(object)));
}

Persistent* VariantToObject(const Variant& value)
{
    if (value.isNull() || value.isEmpty())
        return nullptr;
    return reinterpret_cast<Persistent*>(intptr_t(value.toInt64()));
}

Variant ClassToVariant(const ClassInfo* classInfo)
{
    return Variant(int64_t(reinterpret_cast<intptr_t>(classInfo)));
}

const ClassInfo* VariantToClass(const Variant& value)
{
    if (value.isNull() || value.isEmpty())
        return nullptr;
    return reinterpret_cast<const ClassInfo*>(intptr_t(value.toInt64()));
}
