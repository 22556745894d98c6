// Markup tags: what is recognised, what stays text, and the style records
// the characters get.
#include "text/draw_text.h"
#include "text/html_tags.h"
#include "text/hyphenation.h"

#include <gtest/gtest.h>

TEST(HtmlTags, RecognisedTagsAreRemovedOthersStay)
{
    struct Case {
        const char* text;
        const char* plain;
        const char* why;
    };
    const Case cases[] = {
        {"<b>Итог</b>", "Итог", "bold on and off"},
        {"<B>a</B><I>b</I><U>c</U><STRIKE>d</STRIKE>", "abcd", "tags match in any case"},
        {"H<sub>2</sub>O x<sup>2</sup>", "H2O x2", "sub- and superscripts"},
        {"<nowrap>a b</nowrap>", "a b", "nowrap regions"},
        {"<font color=red>a</font>", "a", "an unquoted colour name"},
        {"<font color=\"#FF0000\">a</font>", "a", "a quoted hexadecimal colour"},
        {"<font color=\"red\">a", "<font color=\"red\">a", "a quoted name is not a colour"},
        {"<font color=\"#GG0000\">a", "<font color=\"#GG0000\">a", "bad hexadecimal digits leave the tag as text"},
        {"<font color=\"# FF00\">a", "<font color=\"# FF00\">a", "a blank is not a hexadecimal digit"},
        {"<font color=\"#+FF00\">a", "<font color=\"#+FF00\">a", "nor is a sign"},
        {"<font color=\"#0xFF\">a", "<font color=\"#0xFF\">a", "nor a number prefix"},
        {"<font color=nosuch>a", "<font color=nosuch>a", "an unknown colour name leaves the tag as text"},
        {"<font color=red", "<font color=red", "a tag without its closing bracket is text"},
        {"<b", "<b", "an unfinished tag is text"},
        {"<zzz>a</zzz>", "<zzz>a</zzz>", "unknown tags are text"},
        {"a < b > c", "a < b > c", "comparison signs are text"},
        {"<b></b>", " ", "a text of tags only becomes one space"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TfrxHTMLTagsList list;
        list.Reset(clBlack, 10, 0);
        QString text = QString::fromUtf8(c.text);
        list.ParseTags(text);
        EXPECT_EQ(text, QString::fromUtf8(c.plain));
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(int(list.Line(0).size()), int(text.size()));
    }
}

TEST(HtmlTags, RecordsCarryStyleSizeColourAndSourcePositions)
{
    TfrxHTMLTagsList list;
    list.Reset(clBlack, 10, 0);
    QString text = QStringLiteral("a<b>b</b>H<sub>2</sub><font color=\"#FF8000\">c");
    list.ParseTags(text);
    ASSERT_EQ(text, QStringLiteral("abH2c"));
    const TfrxHTMLTags& r = list.Line(0);
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0].SourcePos, 1);
    EXPECT_EQ(r[1].SourcePos, 5) << "positions count the removed tags";
    EXPECT_TRUE(r[0].SameAsPrevious) << "the first record in the base style";
    EXPECT_FALSE(r[1].SameAsPrevious);
    EXPECT_EQ(r[1].FontStyle, fsBold);
    EXPECT_FALSE(r[2].SameAsPrevious);
    EXPECT_EQ(r[3].FontSize, 7) << "10 / 1.5 rounded";
    EXPECT_EQ(r[3].Lowered, 1);
    EXPECT_TRUE(r[3].Reduced);
    EXPECT_EQ(r[4].FontSize, 10);
    EXPECT_EQ(r[4].FontColor, RGBColor(0xFF, 0x80, 0x00)) << "#RRGGBB is stored as 0x00BBGGRR";
}

TEST(HtmlTags, StateCarriesAcrossSourceLines)
{
    TfrxHTMLTagsList list;
    list.Reset(clBlack, 10, 0);
    QString first = QStringLiteral("<b>a");
    QString second = QStringLiteral("b");
    list.ParseTags(first);
    list.NewLine();
    list.ParseTags(second);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Line(1)[0].FontStyle, fsBold) << "<b> without </b> keeps bold to the end";
}

TEST(HtmlTags, StripTags)
{
    EXPECT_EQ(TfrxDrawText::StripTags(QStringLiteral("<b>Итог</b> <i>0,2</i>")), QStringLiteral("Итог 0,2"));
    EXPECT_EQ(TfrxDrawText::StripTags(QStringLiteral("<b></b>")), QString());
    EXPECT_EQ(TfrxDrawText::StripTags(QString()), QString());
}

TEST(Hyphenation, BreakPointsOfRussianWords)
{
    struct Case {
        const char* word;
        std::vector<int> points;
        const char* why;
    };
    const Case cases[] = {
        {"ПРОТОКОЛ", {3, 5}, "after vowels, leaving two letters with a vowel on each side"},
        {"ГРАММА", {4}, "a doubled consonant before a vowel splits between the two"},
        {"ВОЙНА", {3}, "never between a vowel and Й"},
        {"СЕМЬЯ", {2}, "never before a soft sign"},
        {"ДОМ", {}, "words under four letters are not broken"},
        {"PROTOCOL", {}, "letters of other scripts give no break points"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(HyphenPoints(QString::fromUtf8(c.word)), c.points);
    }
}

TEST(Hyphenation, FindHyphenPartTakesTheLastPointThatFits)
{
    const QString text = QStringLiteral("кол поверки, далее");
    EXPECT_EQ(FindHyphenPart(text, 4, 7), QStringLiteral("по")) << "three letters fit: the break after two";
    EXPECT_EQ(FindHyphenPart(text, 4, 10), QStringLiteral("повер")) << "the word ends at the comma";
    EXPECT_EQ(FindHyphenPart(text, 4, 5), QString()) << "no point before the first letter";
    EXPECT_EQ(FindHyphenPart(text, 40, 45), QString()) << "a start beyond the text";
}
