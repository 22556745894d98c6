// How cell texts go into an OpenDocument package: blanks and tabs kept as
// the elements the format has for them (a reader collapses plain runs of
// blanks); number formats, sizes and colours in the terms of the format.
#pragma once

#include "core/color.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <vector>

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

// The decimal places a numeric format shows: the precision of "%2.2f", or
// the digit places after the point of "#,##0.00"; 0 without a point.
int OdfDecimalPlaces(const QString& formatStr);

// Report pixels in centimetres at `pixelsPerCm`, with `decimals` places.
QString OdfCentimetres(double pixels, double pixelsPerCm, int decimals);
// "#rrggbb", system colours resolved.
QString OdfColor(TColor color);
