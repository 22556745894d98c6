// Where Russian words may be broken at the end of a line (the WordBreak
// option of text objects). Words in other scripts have no break points.
#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// Break positions p of an upper-case word: a break after its p-th letter.
std::vector<int> HyphenPoints(QStringView word);

// The longest leading part of the word that starts at `start` (0-based) in
// `text` and may end a line when the characters from `start` up to `fit`
// (exclusive) fit; empty when the word has no break point there.
QString FindHyphenPart(QStringView text, qsizetype start, qsizetype fit);
