// How cell texts and numbers go into an OpenDocument package: blanks and
// tabs kept as the elements the format has for them (a reader collapses
// plain runs of blanks), numbers recognised as numbers, sizes and colours
// in the units of the format.
#pragma once

#include "core/color.h"
#include "core/format_settings.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

class TfrxFormat;

// One line of cell text with its blanks protected: a run of blanks at the
// start becomes one text:s element for the whole run; inside the text a
// single blank stays, a longer run keeps one blank and puts the rest in an
// element; at the end a single blank becomes an element, a longer run one
// blank and an element for the rest. Tabs become text:tab; other control
// characters are dropped. Pieces of the line (the runs of a marked-up text)
// are taken with Range, so that the blanks are judged on the whole line.
class OdfProtectedLine {
public:
    explicit OdfProtectedLine(QStringView line);
    // The escaped XML of characters [begin, end).
    QByteArray Range(int begin, int end) const;
    QByteArray All() const { return Range(0, int(line_.size())); }

private:
    QStringView line_;
    // Per character: 0 the character itself, -1 nothing, n > 0 an element
    // standing for n blanks.
    std::vector<int> code_;
};

// The value of a cell text that shows a number: the text read strictly in
// the export's decimal convention (the format's decimal separator, or the
// system's; group separators and blanks between digits allowed) and written
// with "." as decimal separator. Nothing for any other text.
std::optional<QString> OdfFloatValue(QStringView text, const TfrxFormat& format,
                                     const FormatSettings& settings = formatSettings());

// The decimal places a numeric format shows: the precision of "%2.2f", or
// the digit places after the point of "#,##0.00"; 0 without a point.
int OdfDecimalPlaces(const QString& formatStr);

// Report pixels in centimetres at `pixelsPerCm`, with `decimals` places.
QString OdfCentimetres(double pixels, double pixelsPerCm, int decimals);
// "#rrggbb", system colours resolved.
QString OdfColor(TColor color);
