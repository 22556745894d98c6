// Reads the declaration texts that library methods are registered with, such
// as "macrofunction IIF(Expr: Boolean; TrueValue, FalseValue: Variant): Variant".
#pragma once

#include "core/variant.h"

#include <QString>

#include <functional>
#include <vector>

struct TfsMethodDeclaration {
    struct Param {
        QString name;
        QString typeName;
        bool byRef = false;
        bool hasDefault = false;
        QString defaultText; // as written: a number, a quoted string or a constant's name
    };

    bool isFunction = false;
    bool isMacro = false;
    QString name;
    QString resultType; // empty for a procedure
    std::vector<Param> params;

    // Raises Exception for a text that is not a declaration.
    static TfsMethodDeclaration Parse(const QString& text);
    // The value of a default as the registry defines it: numbers and strings
    // as written, anything else the value of the constant of that name
    // (Null when there is none).
    static Variant DefaultValue(const QString& defaultText, const std::function<Variant(const QString&)>& constant);
};
