// Visual order of mixed-direction lines: right-to-left words run from the
// right while numbers and left-to-right words inside them keep their order.
#include "platform/bidi_order.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Formats the runs from VisualRuns in the order returned, each as start+length plus R or L, joined
// by spaces, so a whole line compares as one string. For example, "שלום 123" in a right-to-left
// paragraph gives 5+3L first (the number, leftmost), then 0+5R (the word with its space).
QString runsText(QStringView text, bool rtl)
{
    QStringList parts;
    for (const BidiRun& r : VisualRuns(text, rtl))
        parts << QStringLiteral("%1+%2%3").arg(r.Start).arg(r.Length).arg(QChar(r.RightToLeft ? u'R' : u'L'));
    return parts.join(u' ');
}

TEST(BidiOrder, RunsInVisualOrder)
{
    // Each case gives the text, the paragraph direction and the expected runs from left to right.
    // In a left-to-right paragraph the spaces around a Hebrew word join the left-to-right runs
    // (0+4L, 8+4L). In a right-to-left paragraph the space after a Cyrillic word joins the
    // right-to-left run (7+5R).
    const struct {
        const char16_t* text;
        bool rtl;
        const char* runs;
        const char* why;
    } cases[] = {
        {u"Протокол 12", false, "0+11L", "a left-to-right line is one run"},
        {u"", false, "", "an empty line has no run"},
        {u"שלום", true, "0+4R", "a right-to-left word is one run"},
        {u"שלום 123", true, "5+3L 0+5R", "the number stays readable, left of the word it follows"},
        {u"abc שלום def", false, "0+4L 4+4R 8+4L", "a right-to-left word inside a left-to-right line"},
        {u"Счётчик שלום", true, "7+5R 0+7L", "a right-to-left paragraph puts its first word on the right"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(runsText(QStringView(c.text), c.rtl), QString::fromLatin1(c.runs));
    }
}

// Every UTF-16 unit gets an advance of 10, so each position is a cell offset times 10. In "שלום
// 123" the first Hebrew letter sits at 70 and the space at 30, while the digits keep 0, 10 and 20.
// In "a😀b" both halves of the pair share x 10, and b lands at 30 because the pair's cell is 20
// wide.
TEST(BidiOrder, PositionsFollowTheRuns)
{
    const struct {
        const char16_t* text;
        bool rtl;
        std::vector<qint64> positions;
        const char* why;
    } cases[] = {
        {u"abc", false, {0, 10, 20}, "left to right, each cell after the one before"},
        {u"abc", true, {0, 10, 20}, "left-to-right letters keep their order in a right-to-left paragraph"},
        {u"שלום 123", true, {70, 60, 50, 40, 30, 0, 10, 20}, "the word from the right, the number in reading order"},
        {u"a\U0001F600b", false, {0, 10, 10, 30}, "a surrogate pair shares one cell of both advances"},
        {u"\U0001F600שב", true, {20, 20, 10, 0}, "... also from the right"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const QStringView text(c.text);
        const std::vector<int> advances(size_t(text.size()), 10);
        EXPECT_EQ(VisualPositions(text, advances.data(), c.rtl), c.positions);
    }
}

} // namespace
