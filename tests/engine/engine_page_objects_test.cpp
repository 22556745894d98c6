/*
 * Checks where the engine puts page-level memos on a prepared page. Two memos with multi-line text
 * grow taller, and the objects below them move according to each one's shift mode. preparedBoxes
 * reads the top and height of every memo on the first prepared page by name, and lines builds text
 * with the given number of lines. A second test checks that a page count of three prints the page
 * three times, each copy with its own page number.
 */
#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <map>

namespace {

constexpr double kEps = 0.01;

struct Box {
    double top, height;
};

// Only memo views are kept, keyed by name, so each memo's name must be unique on the page.
std::map<QString, Box> preparedBoxes(BandedReport& r)
{
    std::map<QString, Box> boxes;
    for (TfrxComponent* c : r.report.PreviewPages()->Page(0)->AllObjects())
        if (dynamic_cast<TfrxCustomMemoView*>(c))
            boxes[c->Name()] = {c->Top(), c->Height()};
    return boxes;
}

QString lines(int count)
{
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list << QStringLiteral("line %1").arg(i);
    return list.join(QStringLiteral("\r\n"));
}

TEST(EnginePageObjects, GrownObjectsPushThoseBelowByTheirShiftMode)
{
    BandedReport r;
    // Every grown memo is 18 high in the design and uses smActualHeight, so its growth is its
    // prepared height minus 18.
    auto grow = [&](const QString& name, double left, double top, int count) {
        TfrxMemoView* m = r.memo(r.page, name, lines(count), top, 18);
        m->SetLeft(left);
        m->StretchMode = smActualHeight;
        return m;
    };
    auto below = [&](const QString& name, double left, double width, double top, TfrxShiftMode mode) {
        TfrxMemoView* m = r.memo(r.page, name, QStringLiteral("x"), top, 18);
        m->SetBounds(left, top, width, 18);
        m->ShiftMode = mode;
        return m;
    };
    grow(QStringLiteral("Short"), 0, 10, 3);
    grow(QStringLiteral("Long"), 250, 10, 8);
    // Spans 0 to 450, so it lies under both Short at 0 and Long at 250.
    below(QStringLiteral("Always"), 0, 450, 40, smAlways);
    below(QStringLiteral("Never"), 500, 100, 40, smDontShift);
    below(QStringLiteral("Under"), 0, 200, 200, smWhenOverlapped);
    below(QStringLiteral("Far"), 0, 200, 900, smWhenOverlapped);
    // Spans 250 to 450, so it lies under Long only and moves by Long's growth.
    below(QStringLiteral("Right"), 250, 200, 70, smAlways);
    ASSERT_TRUE(r.prepare()) << r.errors().toStdString();
    ASSERT_EQ(r.pageCount(), 1);

    auto boxes = preparedBoxes(r);
    const double shortGrowth = boxes[QStringLiteral("Short")].height - 18;
    const double longGrowth = boxes[QStringLiteral("Long")].height - 18;
    ASSERT_GT(shortGrowth, 0);
    ASSERT_GT(longGrowth, shortGrowth);
    // If Long grows by 150, Always moves from 40 to 190, whatever Short grew by.
    const double alwaysTop = 40 + longGrowth;

    struct Case {
        const char* name;
        double top;
        const char* why;
    };
    const Case cases[] = {
        {"Short", 10, "page objects keep their design positions"},
        {"Always", alwaysTop, "below two grown objects it moves by the larger growth, not by their sum"},
        {"Right", 70 + longGrowth, "an object moves with the one above it"},
        {"Never", 40, "smDontShift never moves"},
        {"Under", std::max(200.0, alwaysTop + 18), "smWhenOverlapped moves only when the object above reaches it"},
        {"Far", 900, "smWhenOverlapped stays where nothing reaches it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_NEAR(boxes[QString::fromLatin1(c.name)].top, c.top, kEps) << c.name;
    }
    // The design is as it was.
    EXPECT_NEAR(r.report.FindObject(QStringLiteral("Always"))->Top(), 40, kEps);
    EXPECT_NEAR(r.report.FindObject(QStringLiteral("Long"))->Height(), 18, kEps);
    // Prepare adds no objects to the design page: it still holds the seven memos made above.
    EXPECT_EQ(r.page->Objects().size(), 7);
}

TEST(EnginePageObjects, OnePageForEachPageSequence)
{
    BandedReport r;
    r.memo(r.page, QStringLiteral("Title"), QStringLiteral("[Page#]"));
    r.page->SetPageCount(3);
    ASSERT_TRUE(r.prepare());
    ASSERT_EQ(r.pageCount(), 3);
    for (int p = 0; p < 3; ++p) {
        TfrxComponent* memo = r.report.PreviewPages()->Page(p)->FindObject(QStringLiteral("Title"));
        ASSERT_NE(memo, nullptr);
        // [Page#] gives each of the three copies its own number as a one-line memo.
        EXPECT_EQ(dynamic_cast<TfrxMemoView*>(memo)->Memo(), QStringList{QString::number(p + 1)});
    }
}

} // namespace
