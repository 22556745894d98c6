#include "report/display_format.h"

const EnumInfo& formatKindEnum()
{
    static const EnumInfo e{QStringLiteral("TfrxFormatKind"),
                            {QStringLiteral("fkText"), QStringLiteral("fkNumeric"), QStringLiteral("fkDateTime"),
                             QStringLiteral("fkBoolean")}};
    return e;
}

void TfrxFormat::Assign(const TfrxFormat& source)
{
    DecimalSeparator = source.DecimalSeparator;
    ThousandSeparator = source.ThousandSeparator;
    FormatStr = source.FormatStr;
    Kind = source.Kind;
}

const ClassInfo& TfrxFormat::staticClassInfo()
{
    using T = TfrxFormat;
    static const ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TfrxFormat"), nullptr, [](Persistent*) { return new T; });
        PropertyBuilder<T> b(i);
        b.text("DecimalSeparator", &T::DecimalSeparator, &T::DecimalSeparator);
        b.text("ThousandSeparator", &T::ThousandSeparator, &T::ThousandSeparator);
        b.text("FormatStr", &T::FormatStr, &T::FormatStr);
        b.enumeration("Kind", formatKindEnum(), &T::Kind, &T::Kind, fkText);
        return i;
    }();
    return info;
}
