// Reading the text of a numeric cell back as a number for the spreadsheet
// formats: strictly, with the separators the export was given (the display
// format's own, else the program's format settings), never with the
// process locale. A text that is not plainly one number stays a text cell.
#pragma once

#include "core/format_settings.h"

#include <QString>
#include <QStringView>

#include <optional>

struct CellNumberSeparators {
    QChar Decimal = QLatin1Char('.');
    // Empty for none. Any blank (space, no-break space, narrow no-break
    // space) stands for any other blank: formatted numbers use the no-break
    // ones where the settings say a space.
    QString Grouping;
    // Removed once before or after the number, with the blanks around it.
    QString Currency;
};

// The value of `text`: an optional minus sign, digits grouped in threes by
// the grouping separator (or not grouped at all), an optional decimal part,
// blanks around it. Empty, NaN-like or otherwise malformed texts ("1 234.50"
// without a blank grouping, "1.234.50", "1e3", "12-3") give nothing.
std::optional<double> ParseCellNumber(QStringView text, const CellNumberSeparators& separators);
// The same number as its text, digits with a full stop for the decimal
// separator and the digits the text shows ("1 234,50" gives "1234.50"):
// the value the XML formats write, which keeps the decimals shown.
std::optional<QString> CellNumberText(QStringView text, const CellNumberSeparators& separators);

class TfrxFormat;

// The separators of a cell's display format: its own decimal and thousand
// separators where it has them, else those of `settings`, and the settings'
// currency string.
CellNumberSeparators SeparatorsOf(const TfrxFormat& format, const FormatSettings& settings = formatSettings());

// The digits after the point of a numeric display format's pattern ("%2.2f"
// gives 2, "%g" 0), at most 30: the decimals of the workbooks' cell formats.
int PatternDecimals(const QString& pattern);
