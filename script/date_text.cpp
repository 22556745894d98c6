/*
 * Reads a date alone or a time alone. Both functions check the settings' separators on the trimmed
 * text before passing it to StrToDateTime.
 */
#include "script/date_text.h"

#include "core/date_time.h"
#include "core/exception.h"

namespace {

bool isTimeOnly(const QString& text, const FormatSettings& s)
{
    return text.contains(s.TimeSeparator) && !text.contains(s.DateSeparator);
}

} // namespace

double StrToDate(const QString& text, const FormatSettings& settings)
{
    const QString trimmed = text.trimmed();
    // A space means both a date and a time are present. Text with a time separator but no date
    // separator counts as a time alone.
    if (trimmed.contains(QLatin1Char(' ')) || isTimeOnly(trimmed, settings))
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
    return StrToDateTime(trimmed, settings);
}

double StrToTime(const QString& text, const FormatSettings& settings)
{
    const QString trimmed = text.trimmed();
    // The message quotes the text as given, untrimmed. A conversion error from the general reader
    // is replaced by this time message.
    const auto fail = [&]() -> double { throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(text)); };
    if (!isTimeOnly(trimmed, settings))
        return fail();
    try {
        return StrToDateTime(trimmed, settings);
    } catch (const EConvertError&) {
        return fail();
    }
}
