// How a text object turns a value into text: the kind of value, a format
// pattern and the separators to use instead of the platform's.
#pragma once

#include "core/class_info.h"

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
