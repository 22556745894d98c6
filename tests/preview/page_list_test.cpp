// Page layout of the preview views: rows, centring, the page under a point
// and the placeholder before any page exists.
#include "preview/page_list.h"

#include <gtest/gtest.h>

#include <climits>

#include <vector>

namespace {

struct Size {
    double width;
    double height;
};

// Adds every page at the same zoom and then lays them out for a view of the given width.
TfrxPageList laidOut(const std::vector<Size>& sizes, qint64 width, double zoom = 1)
{
    TfrxPageList list;
    for (const Size& s : sizes)
        list.AddPage(s.width, s.height, zoom);
    list.LayoutPages(width);
    return list;
}

} // namespace

TEST(PageList, RowsAreFilledAndCentred)
{
    struct Case {
        std::vector<Size> pages;
        qint64 width;
        std::vector<std::pair<qint64, qint64>> places; // left, top
        qint64 contentWidth;
        qint64 contentHeight;
        const char* why;
    };
    // Each row is centred with d = (view width - row width + 10) div 2, where each page adds its
    // width plus 10 to the row width. The third case's second row holds one page: d = (900 - 410 +
    // 10) div 2 = 250, so it starts at 260. In the 609 case, d = 309 div 2 = 154 because of
    // whole-number division, so the page starts at 164.
    const Case cases[] = {
        {{{400, 500}, {400, 500}}, 1000, {{105, 10}, {515, 10}}, 830, 520,
         "two pages fit one row: d = (1000 - 820 + 10) div 2 = 95, so they start at 105 and 515"},
        {{{1200, 500}}, 1000, {{10, 10}}, 1220, 520, "a page wider than the view starts at 10; the range is width + 20"},
        {{{400, 500}, {400, 300}, {400, 500}}, 900, {{55, 10}, {465, 10}, {260, 520}}, 830, 1030,
         "the third page opens a second row below the taller page of the first"},
        {{{300, 100}, {300, 100}}, 609, {{164, 10}, {164, 120}}, 320, 230,
         "a second page that would pass the edge by one pixel goes to the next row"},
        {{{300, 100}, {300, 100}}, 610, {{10, 10}, {320, 10}}, 630, 120,
         "a page that ends exactly at the edge still fits"},
        {{}, 1000, {}, 0, 0, "without pages both ranges are 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const TfrxPageList list = laidOut(c.pages, c.width);
        // The size of places gives the expected page count, so an empty case checks only the two
        // content ranges.
        ASSERT_EQ(list.Count(), int(c.places.size()));
        for (int i = 0; i < list.Count(); ++i) {
            EXPECT_EQ(list.Items(i).Left, c.places[i].first) << "page " << i;
            EXPECT_EQ(list.Items(i).Top, c.places[i].second) << "page " << i;
        }
        EXPECT_EQ(list.ContentWidth(), c.contentWidth);
        EXPECT_EQ(list.ContentHeight(), c.contentHeight);
    }
}

TEST(PageList, SizesRoundHalfToEven)
{
    TfrxPageList list;
    // The trailing comments give the exact products. Halves go to the even neighbour (198.5 to
    // 198, 595.5 to 596), and other fractions round to the nearest whole number (280.75 to 281,
    // 842.25 to 842).
    list.AddPage(794, 1123, 0.25); // 198.5 and 280.75
    list.AddPage(794, 1123, 0.75); // 595.5 and 842.25
    EXPECT_EQ(list.Items(0).Width, 198);
    EXPECT_EQ(list.Items(0).Height, 281);
    EXPECT_EQ(list.Items(1).Width, 596);
    EXPECT_EQ(list.Items(1).Height, 842);
}

TEST(PageList, PageAtPoint)
{
    // Pages of height 500 stacked at tops 10, 520, 1030.
    const TfrxPageList list = laidOut({{400, 500}, {400, 500}, {400, 500}}, 500);
    struct Case {
        qint64 y;
        std::optional<qint64> x;
        int page;
        const char* why;
    };
    // A page becomes current once y is within a fifth of its height (100) above its top: 420 is
    // 100 above the top at 520, while 419 is 101 above it. Points below the last page still give
    // the last page. When x is passed, the point must also fall on the page itself.
    const Case cases[] = {
        {0, std::nullopt, 0, "the fifth of the first page's height reaches above its top"},
        {-200, std::nullopt, -1, "above the first page by more than a fifth"},
        {419, std::nullopt, 0, "the second page's top is 101 pixels away: more than a fifth (100)"},
        {420, std::nullopt, 1, "within a fifth of its height the next page is current"},
        {5000, std::nullopt, 2, "below the last page it stays current"},
        {600, 100, 1, "with x the point must lie on the page"},
        {600, 10, -1, "left of the pages there is none"},
        {515, 100, -1, "the gap between two pages is no page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(list.PageAtPoint(c.y, c.x), c.page);
    }
}

TEST(PageList, PageRectMirrorsAndStandsInBeforePages)
{
    const TfrxPageList list = laidOut({{400, 500}}, 1000);
    // Laid out at width 1000, the page starts at 10 + (1000 - 410 + 10) div 2 = 310. The client
    // width of 1026 only matters for the right-to-left rectangle: 1026 - 400 - 310 = 316.
    EXPECT_EQ(list.PageRect(0, 1026, 1), (TfrxPageRect{310, 10, 710, 510}));
    EXPECT_EQ(list.PageRect(0, 1026, 1, true), (TfrxPageRect{316, 10, 716, 510}))
        << "right to left, the left edge is the client width minus width and left";
    const TfrxPageList empty;
    // Without pages, the rectangle is 794 by 1123 at zoom 1, centred as (1000 - 794) / 2 = 103,
    // with 10 above it, so its bottom is 1133.
    EXPECT_EQ(empty.PageRect(0, 1000, 1), (TfrxPageRect{103, 10, 897, 1133}))
        << "an A4 placeholder centred at the zoom";
    EXPECT_EQ(empty.PageRect(0, 500, 1), (TfrxPageRect{10, 10, 804, 1133}))
        << "a narrow view starts the placeholder at 10";
}

TEST(PageList, LargeDocumentsAtHighZoomNeedNoIntOverflow)
{
    // 300 000 A4 pages at zoom 10 reach far beyond 2^31 pixels.
    TfrxPageList list;
    // Each page is 7940 by 11230 at zoom 10, so every row at width 8000 holds one page.
    for (int i = 0; i < 300000; ++i)
        list.AddPage(794, 1123, 10);
    list.LayoutPages(8000);
    // 299999 rows of 11230 plus a 10 pixel gap lie above the last page, a sum far past INT_MAX; it
    // must be computed in 64 bits on both sides.
    const qint64 expectedTop = 10 + qint64(299999) * (11230 + 10);
    EXPECT_EQ(list.Items(299999).Top, expectedTop);
    EXPECT_GT(list.ContentHeight(), qint64(INT_MAX));
    EXPECT_EQ(list.PageAtPoint(expectedTop + 5), 299999);
}
