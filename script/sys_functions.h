// The core library module every script loads first: the type names the
// compiler resolves, True, False, nil and Null, the Variant type codes,
// the exception variables, the element helpers of designators and the
// functions of the six categories (conversion, format, date, string, math, other).
#pragma once

#include "script/rtti_module.h"

class TfsSysFunctions : public TfsRTTIModule {
public:
    explicit TfsSysFunctions(TfsScript* script);
};
