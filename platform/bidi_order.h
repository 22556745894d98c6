// Where the characters of one line stand on the page under the Unicode
// bidirectional algorithm: right-to-left scripts run from the right, while
// numbers and left-to-right words inside them keep their own order.
#pragma once

#include <QStringView>

#include <vector>

struct BidiRun {
    int Start = 0;  // first UTF-16 unit, in logical order
    int Length = 0; // UTF-16 units
    bool RightToLeft = false;
};

// The line's runs of one direction, in visual order from left to right.
// rightToLeftBase is the paragraph's reading order.
std::vector<BidiRun> VisualRuns(QStringView text, bool rightToLeftBase);

// The left edge of each UTF-16 unit's cell, counted from the line's left
// end, when the characters (given in logical order with their advances)
// stand in visual order. The second unit of a surrogate pair shares its
// pair's cell.
std::vector<qint64> VisualPositions(QStringView text, const int* advances, bool rightToLeftBase);
