/*
 * Checks ParsePageNumbers, which turns a page list such as "1,3,5-12" into a PageRange, and the
 * queries on the result. A PageRange is either "all pages", which comes from blank text, or an
 * ordered list of pieces. The list is read by position through Count and PageAt and by membership
 * through Contains. Count and positions are 64-bit because one piece may span more than two
 * billion pages.
 */
#include "core/exception.h"
#include "core/page_range.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Expands the range position by position so a whole case can be compared in one EXPECT_EQ. It
// pushes every page, so it suits only the small ranges of the table.
std::vector<int> expand(const PageRange& range)
{
    std::vector<int> pages;
    // The index is 64-bit to match Count.
    for (std::int64_t i = 0; i < range.Count(); ++i)
        pages.push_back(range.PageAt(i));
    return pages;
}

} // namespace

TEST(PageRangeTest, ListsPagesInTheOrderGiven)
{
    struct Case {
        const char* text;
        int pageCount;
        std::vector<int> pages;
        const char* why;
    };
    const Case cases[] = {
        {"1,3,5-12", 20, {1, 3, 5, 6, 7, 8, 9, 10, 11, 12}, "numbers and a range"},
        {" 1 , 3 ,5 - 7 ", 20, {1, 3, 5, 6, 7}, "blanks anywhere are ignored"},
        {"12-5", 20, {}, "a reversed range lists nothing"},
        {"5-", 7, {5, 6, 7}, "a trailing dash runs to the last page"},
        {"5-", 3, {}, "an open range past the last page lists nothing"},
        {"2,2", 5, {2, 2}, "duplicates stay: the page prints twice"},
        {"3,1", 5, {3, 1}, "the order is kept"},
        {"007", 10, {7}, "leading zeros name the same page"},
        {"0,9", 5, {0, 9}, "numbers that are not pages are listed; the printer skips them"},
        {"4-4", 5, {4}, "a one-page range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // pageCount only ends an open range such as "5-". Numbers beyond it, and 0, are still
        // listed.
        const PageRange range = ParsePageNumbers(QString::fromUtf8(c.text), c.pageCount);
        EXPECT_FALSE(range.IsAll());
        EXPECT_EQ(expand(range), c.pages);
    }
}

TEST(PageRangeTest, EmptyTextMeansAllPages)
{
    // Text made only of blanks counts as empty. "All" lists no pieces, so Count is 0, and Contains
    // checks the page against 1..pageCount instead.
    for (const char* text : {"", "   "}) {
        SCOPED_TRACE(text);
        const PageRange range = ParsePageNumbers(QString::fromUtf8(text), 3);
        EXPECT_TRUE(range.IsAll());
        EXPECT_EQ(range.Count(), 0);
        EXPECT_TRUE(range.Contains(1));
        EXPECT_TRUE(range.Contains(3));
        EXPECT_FALSE(range.Contains(4));
        EXPECT_FALSE(range.Contains(0));
    }
}

TEST(PageRangeTest, MalformedTextRaisesConversionError)
{
    struct Case {
        const char* text;
        const char* why;
    };
    const Case cases[] = {
        {"-5", "a range without a start"},
        {"-", "a lone dash"},
        {"1,,2", "an empty piece between commas"},
        {"1,", "a trailing comma leaves an empty piece"},
        {"a", "not a digit"},
        {"1-b", "not a digit at the end of a range"},
        {"+3", "signs are not digits"},
        {"1-3-5", "two dashes in one piece"},
        {"5--", "an open range with a second dash"},
        {"2147483648", "above the largest page number"},
        {"99999999999999999999999", "far above, without overflowing while reading"},
        {"١٢", "digits of other scripts are not decimal digits here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Every malformed piece raises EConvertError; none is skipped. The page count of 10 plays
        // no part in these cases.
        EXPECT_THROW(ParsePageNumbers(QString::fromUtf8(c.text), 10), EConvertError);
    }
    // The message must quote the offending piece, here 'x7', so the user can find it in the text
    // they typed.
    try {
        ParsePageNumbers(u"1,x7,3", 10);
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("'x7'"))) << e.what();
    }
}

TEST(PageRangeTest, HugeRangesStayCheap)
{
    // The first piece alone spans 2147483647 pages, and the single 5 after it sits at position
    // 2147483647. That makes Count 2^31, which only fits because it is 64-bit.
    const PageRange range = ParsePageNumbers(u"1-2147483647,5", 10);
    EXPECT_EQ(range.Count(), 2147483648LL);
    EXPECT_EQ(range.PageAt(0), 1);
    EXPECT_EQ(range.PageAt(2147483646), 2147483647);
    EXPECT_EQ(range.PageAt(2147483647), 5);
    EXPECT_TRUE(range.Contains(2000000000));
    // Positions outside 0..Count-1 raise Exception in both directions.
    EXPECT_THROW(range.PageAt(2147483648LL), Exception);
    EXPECT_THROW(range.PageAt(-1), Exception);

    // Unlike the open "5-", a closed range is not clipped to the page count of 3.
    EXPECT_EQ(ParsePageNumbers(u"1-999999999", 3).Count(), 999999999);
}

TEST(PageRangeTest, ContainsIsMembershipOfAnyListedPiece)
{
    // The pieces overlap (10-12 and 11-20) and one is reversed (12-5), so Contains is tested as
    // "inside any non-empty piece".
    const PageRange range = ParsePageNumbers(u"10-12,1,3-4,11-20,12-5", 30);
    struct Case {
        int page;
        bool listed;
        const char* why;
    };
    const Case cases[] = {
        {1, true, "single number"},
        {2, false, "gap between pieces"},
        {4, true, "end of a range"},
        {5, false, "the reversed range adds nothing"},
        {15, true, "inside overlapping ranges"},
        {20, true, "end of the later range"},
        {21, false, "past everything"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(range.Contains(c.page), c.listed);
    }
}
