// How script values refer to objects and classes. Variants have no kind of
// their own for object references, so a reference travels as a 64-bit integer
// holding the address, as scripts of this engine have always kept them; this
// is the one place that converts in either direction.
#pragma once

#include "core/variant.h"

class ClassInfo;
class Persistent;

Variant ObjectToVariant(Persistent* object);
// The object a value refers to, or nullptr for Null, Empty and 0.
Persistent* VariantToObject(const Variant& value);
Variant ClassToVariant(const ClassInfo* classInfo);
const ClassInfo* VariantToClass(const Variant& value);
