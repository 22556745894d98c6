// Drawing text: positions, alignment, rotation, runs, and line widths that
// do not depend on the device resolution.
#include "text/draw_text.h"

#include "platform/recording_canvas.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

struct Box {
    int width = 100;
    int height = 50;
    int rotation = 0;
    bool tags = false;
    bool wysiwyg = true;
    double lineSpacing = 2;
};

void prepare(TfrxDrawText& text, const Box& box, const QStringList& memo, double scale = 1, int left = 0, int top = 0)
{
    TFont font;
    text.AssignFont(font);
    text.AssignOptions(true, box.tags, box.rotation, box.wysiwyg, true, false, false);
    text.AssignSpacing(box.lineSpacing, 0, 0);
    const TRect device{left, top, left + int(std::lround(box.width * scale)), top + int(std::lround(box.height * scale))};
    text.AssignBounds({0, 0, box.width, box.height}, device, 1, scale, scale);
    text.LoadText(memo);
}

QStringList draw(const Box& box, const QStringList& memo, TextHAlign h, TextVAlign v, double scale = 1)
{
    TfrxDrawText text;
    prepare(text, box, memo, scale);
    RecordingCanvas canvas(int(std::lround(96 * scale)), int(std::lround(96 * scale)));
    text.Render(canvas, h, v);
    return canvas.Calls(QStringLiteral("text"));
}

QPoint origin(const QString& call)
{
    static const QRegularExpression pattern(QStringLiteral("^text (-?\\d+),(-?\\d+) "));
    const QRegularExpressionMatch m = pattern.match(call);
    return m.hasMatch() ? QPoint(m.captured(1).toInt(), m.captured(2).toInt()) : QPoint(-9999, -9999);
}

int width(const QString& call)
{
    int sum = 0;
    for (const QString& a : call.section(QStringLiteral("adv="), 1).split(QLatin1Char(',')))
        sum += a.toInt();
    return sum;
}

} // namespace

TEST(DrawTextRender, AlignmentPlacesTheLineOnItsTargetWidth)
{
    // "Qmax" is 222 units at 600 per inch: 35.52, so 36 pixels on a 96-dpi
    // screen, while its 13-pixel glyphs advance 10+11+7+6 = 34; the two
    // pixels are spread over the characters.
    struct Case {
        TextHAlign h;
        TextVAlign v;
        QPoint at;
        const char* why;
    };
    const Case cases[] = {
        {TextHAlign::Left, TextVAlign::Top, {0, 0}, "left and top"},
        {TextHAlign::Right, TextVAlign::Top, {64, 0}, "right: 100 - 36 + 1 - 1"},
        {TextHAlign::Center, TextVAlign::Top, {32, 0}, "centre: (100 - 36) / 2"},
        {TextHAlign::Left, TextVAlign::Bottom, {0, 35}, "bottom: 50 - round(95.5 / 6.25)"},
        {TextHAlign::Left, TextVAlign::Center, {0, 18}, "centre: half of 35, halves to even"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const QStringList calls = draw(Box{}, {QStringLiteral("Qmax")}, c.h, c.v);
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(origin(calls[0]), c.at);
        EXPECT_TRUE(calls[0].endsWith(QStringLiteral(" adv=11,11,8,6"))) << calls[0].toStdString();
    }
}

TEST(DrawTextRender, LinesFollowEachOtherWithTheExcessSpread)
{
    // Two lines are 2 * (83 + 12.5) / 6.25 = 30.56, so 31 pixels at 96 dpi,
    // against 2 * (13 + 2) on the device: the step gets the extra pixel.
    const QStringList calls = draw(Box{}, {QStringLiteral("Итог"), QStringLiteral("Qmax")}, TextHAlign::Left, TextVAlign::Top);
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(origin(calls[1]), QPoint(0, 16));
}

TEST(DrawTextRender, JustifiedAndIndentedLines)
{
    // "Итог Qmax и" / "Qmin расход" in a box 100 wide; the second line is 79
    // pixels wide when not justified.
    struct Case {
        const char* text;
        int width;
        TextHAlign h;
        bool rtl;
        double paragraphGap;
        std::vector<QPoint> at;
        int firstWidth;
        const char* why;
    };
    const Case cases[] = {
        {"Итог\u00A0Qmax и Qmin расход", 100, TextHAlign::Block, false, 0, {{0, 0}, {0, 16}}, 101,
         "a justified line fills the box, widening U+00A0 too (the spread hands out one pixel more)"},
        {"Итог Qmax и Qmin расход", 100, TextHAlign::Block, true, 0, {{0, 0}, {21, 16}}, 101,
         "right to left, the last line of a justified paragraph is right-aligned"},
        {"ИтогQmaxиQminрасход", 60, TextHAlign::Block, false, 0, {{0, 0}, {0, 16}, {0, 31}}, 57,
         "a justified line without spaces is drawn left-aligned"},
        {"Итог Qmax и Qmin расход", 100, TextHAlign::Left, false, 10, {{10, 0}, {0, 16}}, 78,
         "left: the first line of a paragraph is indented"},
        {"Итог Qmax и Qmin расход", 100, TextHAlign::Center, false, 10, {{11, 0}, {10, 16}}, 78,
         "centred: no indent, though the first line was wrapped shorter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TfrxDrawText text;
        TFont font;
        text.AssignFont(font);
        text.AssignOptions(true, false, 0, true, true, false, c.rtl);
        text.AssignSpacing(2, 0, c.paragraphGap);
        text.AssignBounds({0, 0, c.width, 100}, {0, 0, c.width, 100}, 1, 1, 1);
        text.LoadText({QString::fromUtf8(c.text)});
        RecordingCanvas canvas;
        text.Render(canvas, c.h, TextVAlign::Top);
        const QStringList calls = canvas.Calls(QStringLiteral("text"));
        ASSERT_EQ(size_t(calls.size()), c.at.size());
        for (qsizetype i = 0; i < calls.size(); ++i)
            EXPECT_EQ(origin(calls[i]), c.at[size_t(i)]) << calls[i].toStdString();
        EXPECT_EQ(width(calls[0]), c.firstWidth);
    }
}

TEST(DrawTextRender, RotatedTextRunsUpwardsAndLinesStepRight)
{
    Box box;
    box.rotation = 90;
    const QStringList calls = draw(box, {QStringLiteral("Итог"), QStringLiteral("Qmax")}, TextHAlign::Left, TextVAlign::Top);
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(origin(calls[0]), QPoint(0, 50)) << "starts at the bottom-left corner";
    EXPECT_EQ(origin(calls[1]), QPoint(16, 50));
    EXPECT_TRUE(calls[0].contains(QStringLiteral("/900 "))) << "escapement in tenths of a degree";
}

TEST(DrawTextRender, RunsChangeFontAndSubscriptsAreLowered)
{
    Box box;
    box.tags = true;
    const QStringList calls = draw(box, {QStringLiteral("H<sub>2</sub><b>O</b>")}, TextHAlign::Left, TextVAlign::Top);
    ASSERT_EQ(calls.size(), 3);
    EXPECT_TRUE(calls[0].contains(QStringLiteral("\"H\" font=Arial/-13/0/")));
    EXPECT_TRUE(calls[1].contains(QStringLiteral("\"2\" font=Arial/-9/0/"))) << "7 points at 96 dpi";
    EXPECT_EQ(origin(calls[1]).y(), 7) << "lowered by its size in points";
    EXPECT_TRUE(calls[2].contains(QStringLiteral("\"O\" font=Arial/-13/1/")));
    EXPECT_EQ(origin(calls[2]).y(), 0);
    EXPECT_EQ(origin(calls[1]).x(), width(calls[0]));
    EXPECT_EQ(origin(calls[2]).x(), width(calls[0]) + width(calls[1]));
}

TEST(DrawTextRender, LineBreaksAndWidthsDoNotDependOnTheDevice)
{
    const QStringList memo{QStringLiteral("Протокол поверки счётчиков воды с расходом 0,2 Qmax и температурой окружающей среды"),
                           QStringLiteral("Оператор: Иванов")};
    Box box;
    box.width = 180;
    box.height = 200;
    const QStringList at96 = draw(box, memo, TextHAlign::Left, TextVAlign::Top);
    const QStringList at300 = draw(box, memo, TextHAlign::Left, TextVAlign::Top, 300 / 96.0);
    ASSERT_EQ(at96.size(), at300.size());
    ASSERT_GT(at96.size(), 3);
    for (qsizetype i = 0; i < at96.size(); ++i) {
        SCOPED_TRACE(at96[i].toStdString());
        EXPECT_EQ(at96[i].section(QLatin1Char('"'), 1, 1), at300[i].section(QLatin1Char('"'), 1, 1));
        EXPECT_NEAR(width(at300[i]) * 96 / 300.0, width(at96[i]), 1.0);
    }
    EXPECT_NEAR(origin(at300.last()).y() * 96 / 300.0, origin(at96.last()).y(), 1.0) << "the same text height";
}

TEST(DrawTextRender, WithoutWysiwygTheDeviceAdvancesStand)
{
    Box box;
    box.wysiwyg = false;
    const QStringList calls = draw(box, {QStringLiteral("Qmax")}, TextHAlign::Right, TextVAlign::Top);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(origin(calls[0]), QPoint(66, 0)) << "aligned on the natural 34 pixels";
    EXPECT_FALSE(calls[0].contains(QStringLiteral("adv=")));
}

TEST(DrawTextRender, OutputIsClippedToTheDeviceBox)
{
    TfrxDrawText text;
    prepare(text, Box{}, {QStringLiteral("Qmax")}, 1, 10, 20);
    RecordingCanvas canvas;
    text.Render(canvas, TextHAlign::Left, TextVAlign::Top);
    ASSERT_EQ(canvas.Calls().size(), 1);
    EXPECT_TRUE(canvas.Calls()[0].contains(QStringLiteral("opt=4 clip=10,20,110,70")));
}

TEST(DrawTextBadInput, DefinedBehaviourOnHostileTexts)
{
    struct Case {
        QStringList memo;
        int width;
        double lineSpacing;
        const char* why;
    };
    const Case cases[] = {
        {{QString(40000, QLatin1Char('W'))}, 100, 2, "a line longer than the 32768-entry buffers"},
        {{QString(40000, QLatin1Char(' '))}, 100, 2, "a line of nothing but spaces"},
        {{QStringLiteral("abc")}, 0, 2, "a box of no width"},
        {{QStringLiteral("abc")}, -20, 2, "a box of negative width"},
        {{QStringLiteral("a b c")}, 100, -83 / 6.25, "spacing that makes the line step zero"},
        {{QStringLiteral("a b c"), QStringLiteral("d")}, 100, -40, "spacing that makes the line step negative"},
        {{QStringLiteral("<font color=\"#")}, 100, 2, "a cut-off tag"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Box box;
        box.width = c.width;
        box.lineSpacing = c.lineSpacing;
        box.tags = true;
        TfrxDrawText text;
        prepare(text, box, c.memo);
        EXPECT_GE(text.LineCount(), 1);
        RecordingCanvas canvas;
        text.Render(canvas, TextHAlign::Block, TextVAlign::Center);
        text.MeasureWidth();
        text.SpareHeight();
        bool paraBroken = false;
        QString rest;
        text.SplitAtBottom(paraBroken, rest);
        if (text.LineStep() <= 0) {
            EXPECT_TRUE(rest.isEmpty()) << "with no positive line step nothing is cut";
        }
    }
}

TEST(DrawTextBadInput, AGiantFontOnALongLineDoesNotOverflow)
{
    TfrxDrawText text;
    TFont font;
    font.SetSize(20000);
    text.AssignFont(font);
    text.AssignOptions(false, false, 0, true, true, false, false);
    text.AssignSpacing(2, 0, 0);
    text.AssignBounds({0, 0, 100, 50}, {0, 0, 100, 50}, 1, 1, 1);
    text.LoadText({QString(40000, QLatin1Char('W'))});
    EXPECT_GT(text.MeasureWidth(), 100000) << "sums stop at their ceiling instead of wrapping around";
    RecordingCanvas canvas;
    text.Render(canvas, TextHAlign::Right, TextVAlign::Top);
    EXPECT_EQ(canvas.Calls().size(), 1);
}

TEST(DrawTextBadInput, AMissingFontFallsBackToTheSystemsMatch)
{
    TfrxDrawText text;
    TFont font;
    font.SetName(QStringLiteral("No Such Family 123"));
    text.AssignFont(font);
    text.AssignOptions(true, false, 0, true, true, false, false);
    text.AssignSpacing(2, 0, 0);
    text.AssignBounds({0, 0, 100, 50}, {0, 0, 100, 50}, 1, 1, 1);
    text.LoadText({QStringLiteral("Итог")});
    EXPECT_GT(text.MeasureWidth(), 0);
    RecordingCanvas canvas;
    text.Render(canvas, TextHAlign::Left, TextVAlign::Top);
    EXPECT_EQ(canvas.Calls().size(), 1);
}

TEST(DrawTextBadInput, AnEmptyTextDrawsNothing)
{
    TfrxDrawText text;
    prepare(text, Box{}, {});
    RecordingCanvas canvas;
    text.Render(canvas, TextHAlign::Left, TextVAlign::Top);
    EXPECT_TRUE(canvas.Calls().isEmpty());
    EXPECT_EQ(text.MeasureHeight(), 0);
    EXPECT_EQ(text.MeasureWidth(), 0);
}
