// Numbers as text, the report's way and independent of the C library's
// locale: the decimal separator comes from the format settings, never from
// printf/strtod (the process locale follows the environment).
#pragma once

#include "core/format_settings.h"

#include <QString>

#include <cstdint>
#include <optional>

// A decimal integer, "-" before a negative one: the text of QString::number,
// made without the locale machinery behind it (every number a row prints
// passes here).
QString IntToStr(int64_t value);

// General format with up to 15 significant digits: "3.5", "1E20", "1E-6".
QString FloatToStr(double value, const FormatSettings& settings = formatSettings());
// General format with the given number of significant digits (1…18).
QString FloatToStrGeneral(double value, int precision, const FormatSettings& settings = formatSettings());

// A decimal number with the settings' separator, blanks around it allowed,
// optional exponent. No thousands separators. std::nullopt when it does not read.
std::optional<double> TextToFloat(const QString& text, const FormatSettings& settings = formatSettings());
// A decimal integer (or "$"-prefixed hexadecimal) with optional sign and blanks around it.
std::optional<int64_t> TextToInt64(const QString& text);
