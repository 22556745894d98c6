// How script values refer to objects and classes: objects as the Variant
// kind of their own, classes by name, so that no number a script computes
// is ever taken for an address. The one place converting in either direction.
#pragma once

#include "core/variant.h"

class ClassInfo;
class Persistent;

Variant ObjectToVariant(Persistent* object);
// The object a value refers to, or nullptr for any value that is not an object reference.
Persistent* VariantToObject(const Variant& value);
Variant ClassToVariant(const ClassInfo* classInfo);
const ClassInfo* VariantToClass(const Variant& value);
