// Process-wide number and date formatting settings: the decimal separator,
// date and time patterns and names that conversions and display formats use.
// Taken from the system locale at start; tests and programs may replace them.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

struct FormatSettings {
    QChar DecimalSeparator = QLatin1Char('.');
    QChar ThousandSeparator = QLatin1Char(',');
    QChar DateSeparator = QLatin1Char('/');
    QChar TimeSeparator = QLatin1Char(':');
    // Patterns use the report's letters: d dd ddd dddd, m mm mmm mmmm, yy yyyy,
    // h hh, n nn (minutes), s ss, z zzz, am/pm, ampm.
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString LongDateFormat = QStringLiteral("dddd, d mmmm yyyy");
    QString ShortTimeFormat = QStringLiteral("hh:nn");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    QString CurrencyString = QStringLiteral("$");
    int CurrencyFormat = 0;      // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    int NegCurrFormat = 0;       // the sixteen negative currency layouts
    int CurrencyDecimals = 2;
    QStringList ShortMonthNames; // 12 entries
    QStringList LongMonthNames;
    QStringList ShortDayNames;   // 7 entries, Sunday first
    QStringList LongDayNames;

    // Settings of the given locale (month and day names, separators, patterns).
    static FormatSettings fromLocale(const class QLocale& locale);
    // Fixed invariant settings: '.' decimal separator, English names, ISO-like dates.
    static FormatSettings invariant();
};

// The process-wide settings, initialised from the system locale on first use.
FormatSettings& formatSettings();
