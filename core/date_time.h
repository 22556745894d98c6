// Date-time values as the report keeps them: a double counting days since
// 30 December 1899, the fraction being the time of day. Negative values count
// back from that day with the time as the absolute fraction (-1.25 is
// 29 December 1899, 06:00). Encoding, decoding and formatting with the
// report's pattern letters live here so every caller formats alike.
#pragma once

#include "core/format_settings.h"

#include <QDate>
#include <QString>
#include <QTime>

struct DateTimeParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, msec = 0;
    int dayOfWeek = 7; // 1 Monday … 7 Sunday
};

// Raises EConvertError for values outside years 1…9999.
DateTimeParts DecodeDateTime(double value);
// Raises EConvertError ("Invalid argument to date encode") for impossible dates.
double EncodeDate(int year, int month, int day);
// Raises EConvertError ("Invalid argument to time encode") for impossible times.
double EncodeTime(int hour, int minute, int second, int msec);

double DateFromQDate(const QDate& date);
QDate QDateFromDate(double value);

// The current local date and time.
double Now();

// Formats with the pattern letters of the report (c, d…dddddd, m…mmmm, yy, yyyy,
// h, hh, n, nn, s, ss, z, zzz, t, tt, am/pm, a/p, ampm, quoted literals, / and :
// standing for the settings' separators). An empty pattern means "c".
QString FormatDateTime(const QString& pattern, double value, const FormatSettings& settings = formatSettings());

// Short date, followed by the long time when the value has a time of day.
QString DateTimeToStr(double value, const FormatSettings& settings = formatSettings());
QString DateToStr(double value, const FormatSettings& settings = formatSettings());
QString TimeToStr(double value, const FormatSettings& settings = formatSettings());

// Reads a date and/or time written in the settings' short date order with
// its separators. Raises EConvertError ("'%s' is not a valid date") on failure.
double StrToDateTime(const QString& text, const FormatSettings& settings = formatSettings());
