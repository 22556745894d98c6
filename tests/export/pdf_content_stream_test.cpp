// The text of a page's content stream on its own: numbers, operators,
// colours and dash patterns, and the graphics state that keeps objects of
// one look from repeating it.
#include "export/pdf/pdf_content_stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

using namespace PdfSyntax;

namespace {

// What a conversion of the exact binary value to two decimals writes; a
// negative value that rounds to zero is written without its sign.
std::string exactTwoDecimals(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return std::string(text) == "-0.00" ? "0.00" : text;
}

std::string written(PdfContentStream& stream)
{
    return stream.bytes().toStdString();
}

} // namespace

TEST(PdfContentStream, NumbersHaveTwoDecimalsAndAFullStop)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0, "0.00"},
        {-0.0, "0.00"},
        {-0.004, "0.00"},
        {-0.005, "-0.01"},       // 0.005 lies just above the tie in binary
        {0.125, "0.12"},         // an exact tie goes to the even hundredth
        {0.375, "0.38"},
        {1.005, "1.00"},         // just below the tie in binary
        {595.2756, "595.28"},
        {-841.89, "-841.89"},
        {21474836.47, "21474836.47"},
        {1e12 + 0.25, "1000000000000.25"}, // past the integer path
        {-123456789.999, "-123456790.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(num(c.value).toStdString(), c.text);
    }
}

TEST(PdfContentStream, NumbersMatchTheExactConversion)
{
    // The integer path must never differ from the exact conversion: page
    // coordinates, scaled values, and values on and next to ties.
    std::mt19937_64 random(20261213);
    std::uniform_real_distribution<double> coordinate(-20000, 20000);
    for (int i = 0; i < 200000; ++i) {
        const double value = i < 100000 ? coordinate(random) : (i - 150000) / 200.0 * 0.75;
        char buffer[NumberRoom];
        const std::string text(buffer, size_t(putNum(buffer, value) - buffer));
        ASSERT_EQ(text, exactTwoDecimals(value)) << "value " << value;
    }
}

TEST(PdfContentStream, OperatorsTakeTheirNumbersInOneLine)
{
    // The same text into the content stream and into a plain string.
    auto written = [](std::initializer_list<double> numbers, const std::string& op) {
        PdfContentStream stream;
        appendOp(stream, numbers, op.c_str());
        std::string plain;
        appendOp(plain, numbers, op.c_str());
        EXPECT_EQ(stream.bytes().toStdString(), plain);
        return plain;
    };
    EXPECT_EQ(written({}, "S"), "S\r\n");
    EXPECT_EQ(written({12.5}, "w"), "12.50 w\r\n");
    EXPECT_EQ(written({1, -2, 3.456, 0.001}, "re"), "1.00 -2.00 3.46 0.00 re\r\n");
    // More numbers than any operator takes are written in parts.
    EXPECT_EQ(written({1, 2, 3, 4, 5, 6, 7, 8, 9}, "Tm"), "1.00 2.00 3.00 4.00 5.00 6.00 7.00 8.00 9.00 Tm\r\n");
    const std::string huge = "1000000000000000.00 -1000000000000000.00 ";
    EXPECT_EQ(written({1e15, -1e15, 1e15, -1e15, 1e15, -1e15, 1e15, -1e15}, "c"), huge + huge + huge + huge + "c\r\n");
    const std::string longOp(700, 'x'); // longer than the operator's buffer
    EXPECT_EQ(written({1, 2}, longOp), "1.00 2.00 " + longOp + "\r\n");
}

TEST(PdfContentStream, ColoursDashesAndTexts)
{
    EXPECT_EQ(colorText(clBlack), "0 0 0");
    EXPECT_EQ(colorText(clWhite), "1 1 1");
    EXPECT_EQ(colorText(clRed), "1.00 0.00 0.00");
    EXPECT_EQ(colorText(0x804020), "0.13 0.25 0.50");
    // The page colour rounds c × 100 div 256 and writes 0 and 1 bare.
    EXPECT_EQ(pageColorText(clBlue), "0 0 1");
    EXPECT_EQ(pageColorText(0x804005), "0.01 0.25 0.50");

    struct Case {
        TfrxFrameStyle style;
        const char* pattern;
    };
    const Case dashes[] = {
        {fsSolid, "[] 0 d"},
        {fsDouble, "[] 0 d"},
        {fsDash, "[6.00 ] 0 d"},
        {fsDot, "[2.00 6.00 ] 0 d"},
        {fsDashDot, "[6.00 6.00 2.00 6.00 ] 0 d"},
        {fsDashDotDot, "[6.00 6.00 2.00 6.00 2.00 6.00 ] 0 d"},
    };
    for (const Case& c : dashes) {
        SCOPED_TRACE(int(c.style));
        EXPECT_EQ(dashPattern(c.style, 1), c.pattern);
    }
    EXPECT_EQ(dashPattern(fsDash, 0.5), "[3.00 ] 0 d");

    EXPECT_EQ(hex4(0x4a), "004A");
    EXPECT_EQ(utf16Hex(QString::fromUtf8("A\xD0\xB6\xF0\x9F\x98\x80")), "00410436D83DDE00");
}

TEST(PdfContentStream, TheGraphicsStateIsSetOnlyWhenItChanges)
{
    PdfContentStream stream;
    stream.setStroke(clRed);
    stream.setStroke(clRed);
    stream.setFill(clRed);
    stream.setWidth(0.75);
    stream.setWidth(0.75);
    stream.setDash("[] 0 d");
    stream.setDash("[] 0 d");
    EXPECT_EQ(written(stream), "1.00 0.00 0.00 RG\r\n1.00 0.00 0.00 rg\r\n0.75 w\r\n[] 0 d\r\n");

    // What is set inside "q" … "Q" is forgotten with it.
    stream.clear();
    stream.push();
    stream.setWidth(2);
    stream.setStroke(clBlack);
    stream.pop();
    stream.setWidth(0.75);
    stream.setWidth(2);
    stream.setStroke(clRed);
    EXPECT_EQ(written(stream), "q\r\n2.00 w\r\n0 0 0 RG\r\nQ\r\n2.00 w\r\n");

    // A new page assumes nothing of the reader's defaults.
    stream.clear();
    stream.forgetState();
    stream.setStroke(clRed);
    stream.setWidth(2);
    EXPECT_EQ(written(stream), "1.00 0.00 0.00 RG\r\n2.00 w\r\n");
}
