#include "core/format_settings.h"

#include <QLocale>

namespace {

// Qt date/time patterns use M for months and m for minutes; the report's
// patterns use m for both (minutes after an hour) and n for minutes.
QString reportPatternFromQt(const QString& qt)
{
    QString out;
    out.reserve(qt.size());
    for (qsizetype i = 0; i < qt.size(); ++i) {
        const QChar c = qt.at(i);
        if (c == QLatin1Char('\'')) {
            // Quoted literal: copy through as a quoted run.
            qsizetype j = qt.indexOf(QLatin1Char('\''), i + 1);
            if (j < 0)
                j = qt.size();
            out += QLatin1Char('"') + qt.mid(i + 1, j - i - 1) + QLatin1Char('"');
            i = j;
        } else if (c == QLatin1Char('M')) {
            out += QLatin1Char('m');
        } else if (c == QLatin1Char('m')) {
            out += QLatin1Char('n');
        } else if (c == QLatin1Char('H')) {
            out += QLatin1Char('h');
        } else if (c == QLatin1Char('A') || c == QLatin1Char('a')) {
            if (i + 1 < qt.size() && (qt.at(i + 1) == QLatin1Char('P') || qt.at(i + 1) == QLatin1Char('p')))
                ++i;
            out += QStringLiteral("ampm");
        } else if (c == QLatin1Char('t')) {
            // Time zone names have no report equivalent.
        } else {
            out += c;
        }
    }
    return out.trimmed();
}

QChar firstNonLetter(const QString& text, QChar fallback)
{
    for (QChar c : text)
        if (!c.isLetterOrNumber() && c != QLatin1Char('\'') && !c.isSpace())
            return c;
    return fallback;
}

// A short date pattern that names the month ("d MMM yyyy", the C locale's)
// writes texts that the date reader, which takes numbers between date
// separators, cannot read back: such a pattern becomes the numeric one in
// the same order of day, month and year.
QString numericShortDate(const QString& qt, QChar separator)
{
    if (!qt.contains(QStringLiteral("MMM")))
        return qt;
    QString out;
    bool quoted = false;
    for (QChar c : qt) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        const QChar part = c.toLower();
        if (quoted || (part != QLatin1Char('d') && part != QLatin1Char('m') && part != QLatin1Char('y')))
            continue;
        const QString field = part == QLatin1Char('d')   ? QStringLiteral("dd")
                              : part == QLatin1Char('m') ? QStringLiteral("MM")
                                                         : QStringLiteral("yyyy");
        if (!out.contains(field)) {
            if (!out.isEmpty())
                out += separator;
            out += field;
        }
    }
    return out;
}

} // namespace

FormatSettings FormatSettings::fromLocale(const QLocale& locale)
{
    FormatSettings s;
    s.DecimalSeparator = locale.decimalPoint().isEmpty() ? QLatin1Char('.') : locale.decimalPoint().at(0);
    s.ThousandSeparator = locale.groupSeparator().isEmpty() ? QLatin1Char(' ') : locale.groupSeparator().at(0);
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    const QString longTime = locale.timeFormat(QLocale::LongFormat);
    s.DateSeparator = firstNonLetter(shortDate, QLatin1Char('/'));
    s.TimeSeparator = firstNonLetter(locale.timeFormat(QLocale::ShortFormat), QLatin1Char(':'));
    QString date = reportPatternFromQt(numericShortDate(shortDate, s.DateSeparator));
    // Two-digit years lose information in texts that are read back.
    if (!date.contains(QStringLiteral("yyyy")))
        date.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    s.ShortDateFormat = date;
    s.LongDateFormat = reportPatternFromQt(locale.dateFormat(QLocale::LongFormat));
    s.ShortTimeFormat = reportPatternFromQt(locale.timeFormat(QLocale::ShortFormat));
    QString time = reportPatternFromQt(longTime);
    s.LongTimeFormat = time;
    s.TimeAMString = locale.amText();
    s.TimePMString = locale.pmText();
    s.CurrencyString = locale.currencySymbol();
    s.ShortMonthNames.clear();
    s.LongMonthNames.clear();
    for (int m = 1; m <= 12; ++m) {
        s.ShortMonthNames << locale.monthName(m, QLocale::ShortFormat);
        s.LongMonthNames << locale.standaloneMonthName(m, QLocale::LongFormat);
    }
    s.ShortDayNames.clear();
    s.LongDayNames.clear();
    for (int d = 0; d < 7; ++d) {
        const int qtDay = d == 0 ? 7 : d; // Qt counts Monday as 1, Sunday as 7
        s.ShortDayNames << locale.dayName(qtDay, QLocale::ShortFormat);
        s.LongDayNames << locale.dayName(qtDay, QLocale::LongFormat);
    }
    return s;
}

FormatSettings FormatSettings::invariant()
{
    FormatSettings s = fromLocale(QLocale::c());
    s.DecimalSeparator = QLatin1Char('.');
    s.ThousandSeparator = QLatin1Char(',');
    s.DateSeparator = QLatin1Char('/');
    s.TimeSeparator = QLatin1Char(':');
    s.ShortDateFormat = QStringLiteral("mm/dd/yyyy");
    s.LongDateFormat = QStringLiteral("dddd, mmmm d, yyyy");
    s.ShortTimeFormat = QStringLiteral("hh:nn");
    s.LongTimeFormat = QStringLiteral("hh:nn:ss");
    s.CurrencyString = QStringLiteral("\u00A4");
    return s;
}

FormatSettings& formatSettings()
{
    static FormatSettings settings = FormatSettings::fromLocale(QLocale::system());
    return settings;
}
