/*
 * Checks the paper table returned by PaperSizes and the lookups in both directions.
 * PaperDimensions maps a paper number to its width and height and gives an empty optional for
 * numbers with no entry. PaperBySize maps a width and height back to a number and gives
 * PaperCustom when nothing matches.
 */
#include "core/paper.h"

#include <gtest/gtest.h>

TEST(PaperTest, TableHoldsSixtySixEntriesInNumberOrder)
{
    const auto papers = PaperSizes();
    ASSERT_EQ(papers.size(), 66u);
    // Strictly ascending numbers also rule out a number appearing twice. Gaps such as 48 and 49
    // are allowed.
    for (std::size_t i = 1; i < papers.size(); ++i)
        EXPECT_LT(papers[i - 1].number, papers[i].number);
}

TEST(PaperTest, LookupByNumber)
{
    struct Case {
        int number;
        bool found;
        double width;
        double height;
        const char* why;
    };
    const Case cases[] = {
        {9, true, 210, 297, "A4"},
        {1, true, 215.9, 279.4, "Letter, sizes in tenths of a millimetre"},
        {4, true, 431.8, 279.4, "Ledger is defined wider than high"},
        {68, true, 322, 445, "last entry"},
        {48, false, 0, 0, "48 and 49 do not exist"},
        {49, false, 0, 0, "48 and 49 do not exist"},
        {256, false, 0, 0, "custom has no table size"},
        {0, false, 0, 0, "below the table"},
        {-1, false, 0, 0, "negative"},
        {69, false, 0, 0, "above the table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const auto size = PaperDimensions(c.number);
        ASSERT_EQ(size.has_value(), c.found);
        if (size) {
            EXPECT_DOUBLE_EQ(size->width, c.width);
            EXPECT_DOUBLE_EQ(size->height, c.height);
        }
    }
}

TEST(PaperTest, LookupBySize)
{
    struct Case {
        double width;
        double height;
        int number;
        const char* why;
    };
    // When several entries share a size, the lowest number wins. 209.9 still matches A4, so the
    // default tolerance covers 0.1 mm, but a whole millimetre off does not match.
    const Case cases[] = {
        {210, 297, 9, "A4 before its duplicates 10 and 55"},
        {209.9, 297.0, 9, "A4 as it arrives from points"},
        {215.9, 279.4, 1, "Letter before 2 and 18"},
        {297, 210, PaperCustom, "orientation counts: landscape A4 is no table entry"},
        {210, 298, PaperCustom, "a millimetre off is another paper"},
        {100, 150, PaperCustom, "no such paper"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(PaperBySize(c.width, c.height), c.number);
    }
    // With a tolerance of 1.0, both entries fit. 353.4 is 0.4 from 353 and 0.6 from 354, so entry
    // 33 wins, and 353.6 reverses the choice.
    EXPECT_EQ(PaperBySize(250, 353.4, 1.0), 33) << "nearest wins: B4 envelope 353 over B4 (JIS) 354";
    EXPECT_EQ(PaperBySize(250, 353.6, 1.0), 12) << "nearest wins: B4 (JIS) 354 over B4 envelope 353";
}
