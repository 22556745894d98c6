// Reading a date alone or a time alone: the general date-time reader takes
// either or both, these insist on one part as StrToDate and StrToTime do.
#pragma once

#include "core/format_settings.h"

#include <QString>

// Raises EConvertError ("'%s' is not a valid date") for a text with a time part or no date.
double StrToDate(const QString& text, const FormatSettings& settings = formatSettings());
// Raises EConvertError ("'%s' is not a valid time") for a text with a date part or no time.
double StrToTime(const QString& text, const FormatSettings& settings = formatSettings());
