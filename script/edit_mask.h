// Edit masks applied to a plain value, as FormatMaskText does: the picture
// with its directives, literals and character positions, and the optional
// ";save-literals;blank" fields after it.
#pragma once

#include "core/format_settings.h"

#include <QString>

// Fills the mask's character positions with the value's characters in order
// and puts the mask's literals between them. With save-literals on (the
// default, or a second field other than "0") the value is taken to hold the
// literals already, and a literal found at its place in the value is not
// repeated. Positions the value does not reach show as blanks. '>' and '<'
// switch the case of what follows, "<>" switches it back; ':' and '/' are
// the settings' time and date separators; '\' makes the next character literal;
// '!' fills the positions from the end, so a short value is right-aligned.
QString FormatMaskText(const QString& editMask, const QString& value, const FormatSettings& settings = formatSettings());
