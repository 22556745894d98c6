// How a text object turns a value into text: the kind of value, a format
// pattern and the separators to use instead of the platform's.
#pragma once

#include "core/class_info.h"
#include "core/format_settings.h"
#include "core/variant.h"

#include <QString>

enum TfrxFormatKind { fkText, fkNumeric, fkDateTime, fkBoolean };

const EnumInfo& formatKindEnum();

class TfrxFormat : public Persistent {
    VANTOR_PERSISTENT(TfrxFormat)
public:
    QString DecimalSeparator;
    QString ThousandSeparator;
    QString FormatStr;
    TfrxFormatKind Kind = fkText;

    void Assign(const TfrxFormat& source);
};

// The text of a value by a format: Null prints nothing, and a value the
// format cannot render (a text under a numeric picture, a bad pattern)
// prints its plain text instead of failing.
QString FormatValue(const Variant& value, const TfrxFormat& format, const FormatSettings& settings = formatSettings());

// The format named by the text after " #" in a bracketed expression
// ("n%2,2f", "bNo,Yes", "ddd.mm.yyyy"): its first letter picks the kind.
TfrxFormat FormatFromSuffix(const QString& suffix);
