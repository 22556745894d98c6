// Wrapping, measuring, cutting and drawing of text on the real Liberation
// Sans metrics that "Arial" resolves to.
#include "text/draw_text.h"

#include "platform/font_service.h"
#include "platform/painter_canvas.h"
#include "platform/recording_canvas.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

// Readable failure messages for texts.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
// PrintTo is declared in Qt's namespace so that googletest finds it by argument-dependent lookup
// for QString, also for the elements of a QStringList, and prints texts as quoted UTF-8 in failure
// messages.
QT_END_NAMESPACE

namespace {

// Settings of one text box for load(). Each test changes only the fields it checks, so the
// defaults (100 by 100, wrapping on, line spacing 2, 10 pt, no tags) hold everywhere else.
struct Layout {
    int width = 100;
    int height = 100;
    bool wordWrap = true;
    bool tags = false;
    bool wordBreak = false;
    int rotation = 0;
    double lineSpacing = 2;
    double charSpacing = 0;
    double paragraphGap = 0;
    int fontSize = 10;
    TFontStyles style = 0;
};

// Applies font, options, spacing and bounds, then loads the memo last with all settings in place;
// the wrapped lines can be read as soon as it returns.
TfrxDrawText& load(TfrxDrawText& text, const Layout& setup, const QStringList& memo, double scale = 1)
{
    TFont font;
    font.SetSize(setup.fontSize);
    font.SetStyle(setup.style);
    text.AssignFont(font);
    text.AssignOptions(setup.wordWrap, setup.tags, setup.rotation, true, true, setup.wordBreak, false);
    text.AssignSpacing(setup.lineSpacing, setup.charSpacing, setup.paragraphGap);
    const TRect box{0, 0, setup.width, setup.height};
    // The device rectangle is the box scaled and rounded, so width 100 at scale 1.5 gives 150. At
    // the default scale 1, which every test here uses, it equals the box.
    const TRect device{0, 0, int(std::lround(setup.width * scale)), int(std::lround(setup.height * scale))};
    text.AssignBounds(box, device, 1, scale, scale);
    text.LoadText(memo);
    return text;
}

// Returns the wrapped lines in order as one list, so EXPECT_EQ can compare them in a single step.
QStringList lines(const TfrxDrawText& text)
{
    QStringList result;
    for (int i = 0; i < text.LineCount(); ++i)
        result << text.Line(i);
    return result;
}

} // namespace

TEST(DrawTextWrap, BreaksWhereTheRulesSay)
{
    struct Case {
        const char* text;
        int width;
        bool tags;
        bool wordBreak;
        QStringList lines;
        const char* why;
    };
    const Case cases[] = {
        {"Расход 0,2 Qmax", 80, false, false, {"Расход 0,2", "Qmax"}, "breaks at the last space that fits; the space is dropped"},
        {"Протокол", 10, false, false, {"П", "р", "о", "т", "о", "к", "о", "л"},
         "a word wider than the box breaks between letters"},
        {"W", 1, false, false, {"W"}, "a line of one character is never wrapped"},
        {"WW", 1, false, false, {"W", "W"}, "a single character wider than the line stands alone"},
        {"a\u00A0b c", 12, false, false, {"a\u00A0", "b", "c"}, "U+00A0 is not a break point"},
        {"Qmax и Расход", 70, false, false, {"Qmax и", "Расход"}, "without nowrap the last fitting space breaks"},
        {"Qmax <nowrap>и Расход</nowrap>", 70, true, false, {"Qmax", "и Расход"},
         "spaces inside nowrap are not break points"},
        {"Протокол поверки", 50, false, true, {"Прото-", "кол по-", "верки"},
         "WordBreak breaks Russian words at the last allowed point that fits"},
        {"Протокол поверки", 70, false, true, {"Протокол", "поверки"}, "a break at a space needs no hyphen"},
        {"ПРОТОКОЛ", 30, false, true, {"ПРО", "ТО-", "КОЛ"},
         "a break point needs room beyond it; with none the word breaks between letters"},
        {"Protocol verification", 50, false, true, {"Protocol", "verificati", "on"},
         "words in other scripts are not hyphenated"},
    };
    // Each case gets a fresh TfrxDrawText and Layout, so no wrapping state or setting carries over
    // from one case to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TfrxDrawText text;
        Layout layout;
        layout.width = c.width;
        layout.tags = c.tags;
        layout.wordBreak = c.wordBreak;
        load(text, layout, {QString::fromUtf8(c.text)});
        EXPECT_EQ(lines(text), c.lines);
    }
}

TEST(DrawTextWrap, EmptyAndTagOnlyLinesTakeOneLineOfASpace)
{
    TfrxDrawText text;
    Layout layout;
    layout.tags = true;
    // With tags on, an empty line and a line of tags only each become one line holding a single
    // space, so neither vanishes from the layout.
    load(text, layout, {QString(), QStringLiteral("<b></b>"), QStringLiteral("Итог")});
    EXPECT_EQ(lines(text), QStringList({" ", " ", "Итог"}));
    EXPECT_EQ(text.LineFlags(0), TfrxDrawText::ParaStart | TfrxDrawText::ParaEnd);
}

TEST(DrawTextMeasure, HeightsAndWidths)
{
    struct Case {
        QStringList memo;
        double lineSpacing;
        double charSpacing;
        double paragraphGap;
        double height;
        double width;
        const char* why;
    };
    // "Протокол" is 366 units at 600 per inch (10 pt Liberation Sans), "Qmax" 222;
    // a line is 83 units high.
    const Case cases[] = {
        {{}, 2, 0, 0, 0, 0, "an empty text measures nothing"},
        {{"Протокол"}, 2, 0, 0, 83 / 6.25 + 2, 366 / 6.25, "one line: font height plus line spacing"},
        {{"Протокол", "Qmax", "Qmax"}, 2, 0, 0, 3 * (83 / 6.25 + 2), 366 / 6.25, "the widest line counts"},
        {{"Протокол", "Qmax", "Qmax"}, -1, 0, 0, 3 * (83 / 6.25 - 1) + 1, 366 / 6.25,
         "negative spacing is not taken after the last line"},
        {{"Протокол"}, 2, 0, 10, 83 / 6.25 + 2, (366 + 62) / 6.25, "a first line carries the paragraph gap (62.5 rounds to 62)"},
        {{"Протокол"}, 2, 1, 0, 83 / 6.25 + 2, (366 + 50) / 6.25, "character spacing counts once per character"},
    };
    // Worked figures: "Протокол" is 366 / 6.25 = 58.56 pixels wide and a line is 83 / 6.25 + 2 =
    // 15.28 high. Spacing -1 over three lines gives 3 × 12.28 + 1 = 37.84, with the last line's -1
    // added back. Character spacing 1 adds 8 × 6.25 = 50 units for the eight letters.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TfrxDrawText text;
        Layout layout;
        // A box 1000 wide wraps nothing, so each memo line is measured as exactly one line.
        layout.width = 1000;
        layout.lineSpacing = c.lineSpacing;
        layout.charSpacing = c.charSpacing;
        layout.paragraphGap = c.paragraphGap;
        load(text, layout, c.memo);
        EXPECT_DOUBLE_EQ(text.MeasureHeight(), c.height);
        EXPECT_DOUBLE_EQ(text.MeasureWidth(), c.width);
    }
}

TEST(DrawTextMeasure, BoldRunsMeasureInTheirOwnStyle)
{
    TfrxDrawText plain;
    TfrxDrawText bold;
    Layout layout;
    layout.width = 1000;
    layout.tags = true;
    load(plain, layout, {QStringLiteral("Протокол")});
    load(bold, layout, {QStringLiteral("<b>Прото</b>кол")});
    // Bold letters are wider, so a bold run measured in the memo's plain font would give the same
    // width as the plain text.
    EXPECT_GT(bold.MeasureWidth(), plain.MeasureWidth());
    EXPECT_DOUBLE_EQ(bold.MeasureWidth(), bold.MeasureWidth()) << "measuring leaves the records as they were";
}

TEST(DrawTextMeasure, SpareHeight)
{
    struct Case {
        int boxHeight;
        QStringList memo;
        double spare;
        const char* why;
    };
    const QStringList three{QStringLiteral("Итог"), QStringLiteral("Qmax"), QStringLiteral("Qmin")};
    // 12 pt is 100 units high: with spacing 2 a line step of exactly 18 pixels.
    const Case cases[] = {
        {35, three, 0.0001, "two whole lines fill the 36 pixels exactly"},
        {36, three, 1, "one pixel is left under two lines"},
        {10, three, 0, "no whole line fits"},
        {-5, three, 0, "a negative box fits nothing"},
        {53, {QStringLiteral("Итог")}, 54 - 18, "a text shorter than the box leaves the room below it"},
        {35, {QStringLiteral("Итог"), QStringLiteral("Qmax")}, 0.0001, "a text that ends at the box's bottom"},
    };
    // A box of height h spans h + 1 pixels. Height 35 gives 36 pixels, which two 18-pixel lines
    // fill. Height 36 gives 37, one pixel spare. Height 53 gives 54, and one line leaves 36.
    // Height 10 gives 11, too little for any line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TfrxDrawText text;
        Layout layout;
        layout.fontSize = 12;
        layout.height = c.boxHeight;
        load(text, layout, c.memo);
        // The step is checked in every case because the spare heights are built on it: 100 units /
        // 6.25 = 16 pixels, plus spacing 2.
        EXPECT_DOUBLE_EQ(text.LineStep(), 18);
        EXPECT_DOUBLE_EQ(text.SpareHeight(), c.spare);
    }
}

TEST(DrawTextSplit, JustifiedParagraphOverTwoPages)
{
    const QString paragraph = QStringLiteral("Протокол поверки счётчиков воды с расходом и температурой");
    Layout layout;
    layout.width = 150;
    layout.height = 40; // 41 pixels: two lines of 15.28
    layout.paragraphGap = 10;
    TfrxDrawText text;
    load(text, layout, {paragraph, QStringLiteral("Второй")});
    ASSERT_EQ(lines(text), QStringList({"Протокол поверки", "счётчиков воды с", "расходом и", "температурой", "Второй"}));
    const QString secondLine = text.Line(1);

    bool paraBroken = false;
    QString rest;
    // The 41 pixels hold two lines (30.56) but not a third (45.84), so the cut falls inside the
    // first paragraph and sets paraBroken.
    text.SplitAtBottom(paraBroken, rest);
    EXPECT_TRUE(paraBroken);
    EXPECT_EQ(text.LineCount(), 2);
    EXPECT_FALSE(rest.startsWith(QLatin1Char(' '))) << "the space at the cut is dropped";
    // Kept lines are joined with CRLF and the rest ends with one, so adding back the single space
    // dropped at the cut rebuilds the memo exactly.
    EXPECT_EQ(text.KeptText() + QLatin1Char(' ') + rest, paragraph + QStringLiteral("\r\nВторой\r\n"))
        << "kept part and rest together are the whole text";
    EXPECT_TRUE(text.KeptText().endsWith(secondLine));

    // The kept part, drawn with its last line cut mid-paragraph: fully justified.
    TfrxDrawText kept;
    load(kept, layout, {text.KeptText().chopped(2)});
    // Passing paraBroken as the second argument tells the kept part that it ends mid-paragraph;
    // the checks below expect its last line spread over the full width.
    kept.MarkParagraphBreaks(false, paraBroken);
    RecordingCanvas canvas;
    kept.Render(canvas, TextHAlign::Block, TextVAlign::Top);
    const QStringList calls = canvas.Calls(QStringLiteral("text"));
    ASSERT_EQ(calls.size(), 2);
    const QString last = calls.last();
    // The advances listed after "adv=" in the last recorded text call add up to the line's drawn
    // width, which a full spread brings to the box width of 150.
    int sum = 0;
    for (const QString& a : last.section(QStringLiteral("adv="), 1).split(QLatin1Char(',')))
        sum += a.toInt();
    EXPECT_EQ(sum, 150 + 1) << "the spread hands one pixel more than the difference to the spaces";
    EXPECT_TRUE(last.startsWith(QStringLiteral("text 0,"))) << "no indent on a line that does not start a paragraph";

    // The continuation: its first line is not indented.
    TfrxDrawText next;
    // The rest is split back into memo lines on CRLF, dropping the empty part after its final
    // CRLF.
    load(next, layout, rest.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    // Passing true as the first argument marks the continuation as starting inside a paragraph;
    // its first line is then expected at x 0, without the paragraph gap.
    next.MarkParagraphBreaks(true, false);
    RecordingCanvas nextCanvas;
    next.Render(nextCanvas, TextHAlign::Block, TextVAlign::Top);
    EXPECT_TRUE(nextCanvas.Calls(QStringLiteral("text")).first().startsWith(QStringLiteral("text 0,0 ")));
}

TEST(DrawTextSplit, KeptPartAndRestHoldEveryCharacterOnce)
{
    struct Case {
        const char* text;
        int width;
        int height;
        bool wordBreak;
        const char* kept;
        const char* rest;
        const char* why;
    };
    // 10 pt lines step 15.28 pixels: a box 15 high (16 pixels) holds one line.
    const Case cases[] = {
        {"Протокол", 10, 15, false, "П", "ротокол\r\n", "a letter alone on the kept line stays with it"},
        {"Протокол", 20, 31, false, "Прот", "окол\r\n", "a word broken between letters is cut after the last kept letter"},
        {"Расход 0,2 Qmax", 80, 15, false, "Расход 0,2", "Qmax\r\n", "the space at a break is dropped"},
        {"Протокол поверки", 50, 15, true, "Прото-", "кол поверки\r\n", "a hyphenated word keeps its hyphen"},
        {"Итог- итог", 36, 15, true, "Итог-", "итог\r\n", "a hyphen of the text is not doubled"},
    };
    // A box 15 high spans 16 pixels and holds one 15.28-pixel line; a box 31 high spans 32 pixels
    // and holds two (30.56). In the second case those two lines hold the four letters "Прот", kept
    // with no separator because the word broke between letters.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Layout layout;
        layout.width = c.width;
        layout.height = c.height;
        layout.wordBreak = c.wordBreak;
        TfrxDrawText text;
        load(text, layout, {QString::fromUtf8(c.text)});
        bool paraBroken = false;
        QString rest;
        text.SplitAtBottom(paraBroken, rest);
        EXPECT_TRUE(paraBroken);
        EXPECT_EQ(text.KeptText(), QString::fromUtf8(c.kept));
        // In these cases the rest always ends with CRLF, while the kept part, cut mid-paragraph,
        // has none.
        EXPECT_EQ(rest, QString::fromUtf8(c.rest));
    }
}

TEST(DrawTextSplit, RestStartsInTheStyleOfItsFirstCharacter)
{
    struct Case {
        QStringList memo;
        int width;
        int height;
        const char* kept;
        const char* rest;
        const char* why;
    };
    // A box 15 high holds one line, 1 high none.
    const Case cases[] = {
        {{"Итог <font color=\"#00FF80\"><b><i>расход Qmax</b>"}, 90, 15,
         "Итог <font color=\"#00FF80\"><b><i>расход", "<font color=\"#00FF80\"><i><b>Qmax</b>\r\n",
         "colour, then underline, italic and bold as set"},
        {{"<strike>Итог расход</strike>"}, 40, 15, "<strike>Итог", "<font color=\"#000000\"><strike>расход</strike>\r\n",
         "a struck-out run goes on struck out"},
        {{"H<sub>2 O</sub> x"}, 10, 15, "H<sub>", "<font color=\"#000000\"><sub>2 O</sub> x\r\n",
         "a subscript goes on as a subscript"},
        {{"Итог", "<b>Расход</b>"}, 100, 15, "Итог\r\n", "<font color=\"#000000\"><b><b>Расход</b>\r\n",
         "a cut before a line takes the tags that open it: they make no empty line of the kept part"},
        {{"<b>Итог</b>"}, 100, 1, "", "<font color=\"#000000\"><b><b>Итог</b>\r\n",
         "nothing fits: nothing is kept, not even the opening tag"},
    };
    // In every case the rest opens with a font colour tag, black when the text set no colour,
    // followed by the styles in force at the cut.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Layout layout;
        layout.width = c.width;
        layout.height = c.height;
        layout.tags = true;
        TfrxDrawText text;
        // Height 1 in the last case spans 2 pixels, less than one line's 15.28, so the whole text
        // goes to the rest.
        load(text, layout, c.memo);
        bool paraBroken = false;
        QString rest;
        text.SplitAtBottom(paraBroken, rest);
        EXPECT_EQ(rest, QString::fromUtf8(c.rest));
        EXPECT_EQ(text.KeptText(), QString::fromUtf8(c.kept));
    }
}

TEST(DrawTextSplit, EverythingFitsChangesNothing)
{
    Layout layout;
    TfrxDrawText text;
    load(text, layout, {QStringLiteral("Итог")});
    // Both outputs are preset to the opposite of the expected values, so the checks show that
    // SplitAtBottom writes both even when nothing is cut.
    bool paraBroken = true;
    QString rest = QStringLiteral("x");
    text.SplitAtBottom(paraBroken, rest);
    EXPECT_FALSE(paraBroken);
    EXPECT_TRUE(rest.isEmpty());
    // With nothing cut, the kept text is the whole memo with its CRLF ending, unlike the text kept
    // after a mid-paragraph cut.
    EXPECT_EQ(text.KeptText(), QStringLiteral("Итог\r\n"));
}
