// The formatting kernel shared by the script functions Format and
// FormatFloat and by the display formats of text objects: printf-style
// formats over Variant arguments and number pictures ("#,##0.00;(#)").
// Dates are formatted by FormatDateTime in core/date_time.h.
#pragma once

#include "core/format_settings.h"
#include "core/variant.h"

#include <QString>

#include <vector>

// Number picture formatting: 0 digit or zero, # optional digit, '.' decimal
// point, ',' thousands grouping, E+ E- e+ e- exponent, quoted text and other
// characters literal, up to three ';' sections (positive; negative; zero).
// Rounds the shortest decimal text of the value half away from zero, so
// 1.005 with "0.00" gives 1.01. An empty picture gives FloatToStr's text.
QString FormatFloat(const QString& picture, double value, const FormatSettings& settings = formatSettings());

// printf-style formatting: %[index:][-][width][.precision]type with types
// d u e f g n m p s x, '*' taking width or precision from the arguments,
// "%%" a percent sign. A specifier that does not match its argument, or a
// missing argument, raises EConvertError ("Format '%s' invalid or
// incompatible with argument").
QString Format(const QString& format, const std::vector<Variant>& args, const FormatSettings& settings = formatSettings());
