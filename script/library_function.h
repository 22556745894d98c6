// A function of a library module: its declaration text and the code it runs,
// which reads its arguments already converted to the kinds the declaration names.
#pragma once

#include "core/variant.h"
#include "script/custom_variable.h"

#include <QString>

#include <cstdint>
#include <span>

class TfsMethodHelper;
class TfsScript;

class LibraryArguments {
public:
    explicit LibraryArguments(TfsMethodHelper& caller);

    int count() const;
    // The argument as the caller passed it, before any conversion.
    Variant raw(int index) const;
    // The argument converted to its parameter's declared kind: integers stay
    // integers (64-bit ones included), floats, Booleans, one-character and
    // longer texts become those kinds, Variants and arrays pass unchanged.
    // A value that does not convert raises EVariantError.
    Variant value(int index) const;
    QString text(int index) const;
    int64_t integer(int index) const;
    double number(int index) const;
    bool boolean(int index) const;
    // Writes a by-reference parameter back to the caller's variable.
    void set(int index, const Variant& value);

private:
    TfsMethodHelper& caller_;
};

struct LibraryFunction {
    const char16_t* declaration;
    Variant (*call)(LibraryArguments& args);
};

// Registers each function under its declaration, in the given category.
void DefineLibraryFunctions(TfsScript& script, const QString& category, std::span<const LibraryFunction> functions);

// Converts a value to a declared parameter kind, as LibraryArguments::value does.
Variant ConvertToKind(const Variant& value, TfsVarType kind);
