#include "report/display_format.h"

#include "core/date_time.h"
#include "core/format.h"
#include "script/variant_ops.h"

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

namespace {

constexpr int kMaxFormatStr = 255;

QString numericText(const Variant& value, const TfrxFormat& format, const FormatSettings& settings)
{
    const QString& pattern = format.FormatStr;
    QString text;
    if (pattern.contains(QLatin1Char('#')) || pattern.startsWith(QLatin1Char('0')))
        text = FormatFloat(pattern, value.toDouble(), settings);
    else if (pattern.contains(QLatin1Char('d')) || pattern.contains(QLatin1Char('u')))
        text = Format(pattern, {Variant(value.toInt())}, settings);
    else
        text = Format(pattern, {Variant(value.toDouble())}, settings);

    // The decimal position is found before thousands separators change, since
    // the new thousands separator may be the platform's decimal one.
    qsizetype decimalAt = -1;
    if (format.DecimalSeparator.size() == 1 && format.DecimalSeparator[0] != settings.DecimalSeparator)
        decimalAt = text.lastIndexOf(settings.DecimalSeparator);
    if (format.ThousandSeparator.size() == 1 && format.ThousandSeparator[0] != settings.ThousandSeparator)
        text.replace(settings.ThousandSeparator, format.ThousandSeparator[0]);
    if (decimalAt >= 0)
        text[decimalAt] = format.DecimalSeparator[0];
    return text;
}

} // namespace

QString FormatValue(const Variant& value, const TfrxFormat& format, const FormatSettings& settings)
{
    if (value.isNull())
        return QString();
    try {
        switch (format.Kind) {
        case fkText: break;
        case fkNumeric: return numericText(value, format, settings);
        case fkDateTime: return FormatDateTime(format.FormatStr, value.toDate(), settings);
        case fkBoolean: {
            const qsizetype comma = format.FormatStr.indexOf(QLatin1Char(','));
            // Only a value equal to True (not any that converts to it: 1 is
            // not); a text that does not read as a Boolean fails here and
            // prints as it is.
            if (VariantEqualsTrue(value))
                return comma < 0 ? format.FormatStr : format.FormatStr.mid(comma + 1);
            return comma < 0 ? QString() : format.FormatStr.left(comma);
        }
        }
    } catch (const Exception&) {
        // A value the format cannot render prints as plain text.
    }
    return value.toString();
}

TfrxFormat FormatFromSuffix(const QString& suffix)
{
    TfrxFormat format;
    if (suffix.isEmpty())
        return format;
    const QChar kind = suffix[0].toLower();
    QString pattern = suffix.mid(1);
    if (kind == QLatin1Char('b')) {
        format.Kind = fkBoolean;
    } else if (kind == QLatin1Char('d') || kind == QLatin1Char('t')) {
        format.Kind = fkDateTime;
    } else if (kind == QLatin1Char('n')) {
        format.Kind = fkNumeric;
        // The suffix writes its decimal point as it wants it printed; the
        // pattern itself always takes a full stop.
        for (const QChar c : suffix)
            if (c == QLatin1Char(',') || c == QLatin1Char('-') || c == QLatin1Char('.'))
                format.DecimalSeparator = QString(c);
        for (QChar& c : pattern)
            if (c == QLatin1Char(',') || c == QLatin1Char('-'))
                c = QLatin1Char('.');
    }
    format.FormatStr = pattern.left(kMaxFormatStr);
    return format;
}
