// The dot-matrix export: the bytes of small pages (wrapping, alignment, both
// frame sets and their junctions, texts beside frames, code pages), the
// printer types and their settings files, whole files read back by iconv,
// and what happens to the file when it is to be printed.
#include "export_fixture.h"

#include "core/codepage.h"
#include "core/exception.h"
#include "export/text/dot_matrix_page.h"
#include "export/text/txt_export.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Encodes a test string in the ANSI code page, the encoding the page texts carry before any OEM
// conversion; the expected bytes of the golden pages are built with it too.
QByteArray cp1251(const QString& text)
{
    return FromUnicode(text, AnsiCodePage);
}

// Builds a run of count copies of c, used for padding and frame runs in the expected lines.
QByteArray repeat(char c, int count)
{
    return QByteArray(count, c);
}

// Builds one page text from pixel geometry; frame 0 means no sides are drawn, and the text is
// aligned left and top unless told otherwise.
DotMatrixText text(double left, double top, double width, double height, const QString& value,
                   TfrxFrameTypes frame = 0, TfrxHAlign hAlign = haLeft, TfrxVAlign vAlign = vaTop)
{
    DotMatrixText t;
    t.Left = left;
    t.Top = top;
    t.Width = width;
    t.Height = height;
    t.Text = cp1251(value);
    // Length is the character count of the Unicode text, kept beside its encoded bytes.
    t.Length = value.size();
    t.Frame = frame;
    t.HAlign = hAlign;
    t.VAlign = vAlign;
    return t;
}

// All four frame sides, for texts that sit in a full box.
constexpr TfrxFrameTypes AllSides = ftLeft | ftRight | ftTop | ftBottom;

// The page's lines without their CR LF; the page reaches as far as its texts.
QList<QByteArray> linesOf(const std::vector<DotMatrixText>& texts, const DotMatrixOptions& options)
{
    // The page extent is the largest right and bottom edge among the texts, so the page just
    // covers them; for one text at 70,16 sized 140 by 32 that is 210 by 48.
    double right = 0, bottom = 0;
    for (const DotMatrixText& t : texts) {
        right = std::max(right, t.Left + t.Width);
        bottom = std::max(bottom, t.Top + t.Height);
    }
    const QByteArray bytes = DotMatrixPage(texts, right, bottom, options).Bytes;
    // Splitting on LF leaves the CR on each line and, after the final LF, one empty element.
    QList<QByteArray> lines = bytes.split('\n');
    // Removing that last element checks that the final line ends with its LF; an empty page splits
    // into a single empty element, so this also holds when nothing was written.
    EXPECT_TRUE(lines.takeLast().isEmpty()) << "every line ends with CR LF";
    for (QByteArray& line : lines) {
        // Each remaining line must keep its CR; chopping it leaves only the visible characters for
        // the comparison.
        EXPECT_TRUE(line.endsWith('\r'));
        line.chop(1);
    }
    return lines;
}

// Runs the iconv program to convert the file from codePage to UTF-8 and returns what it printed,
// so a file with bytes invalid in that code page shows up as a failing exit code.
QString iconv(const QString& file, const char* codePage, int* code)
{
    QProcess process;
    process.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QString::fromLatin1(codePage), QStringLiteral("-t"),
                                            QStringLiteral("UTF-8"), file});
    // Waits at most a minute; a hung iconv does not stall the suite forever.
    process.waitForFinished(60000);
    *code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // The caller checks code before trusting the text: code is -1 when iconv did not exit
    // normally, and the output may then be empty or partial.
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

// Each case renders a page of texts under one option set and compares every line, byte for byte;
// the why string names the case in a failure.
TEST(DotMatrixPage, GoldenPages)
{
    DotMatrixOptions plain;
    // With EmptyLines the blank rows are written, so the vertical position of a text can be seen
    // in the expected lines.
    DotMatrixOptions empty;
    empty.EmptyLines = true;
    DotMatrixOptions simple;
    // Borders draws the frame sides of the texts; without it frames are left out.
    simple.Borders = true;
    DotMatrixOptions box = simple;
    box.FrameSet = BoxDrawingFrameSet;
    DotMatrixOptions oem;
    // Page texts are converted from the ANSI to the OEM code page.
    oem.OEMCodepage = true;
    DotMatrixOptions lead;
    // With LeadSpaces the blank columns at the left are written, so horizontal rounding can be
    // seen.
    lead.LeadSpaces = true;

    // A 140-pixel box is 20 cells of 7 pixels, from column 10 to 30, so its edge is 21 characters:
    // a corner, 19 dashes and a corner.
    const QByteArray simpleEdge = "+" + repeat('-', 19) + "+";
    const QByteArray simpleBlank = "|" + repeat(' ', 19) + "|";
    // Two boxes of 10 cells sharing the column between them.
    const QList<QByteArray> shared = {
        "\xDA" + repeat('\xC4', 9) + "\xC2" + repeat('\xC4', 9) + "\xBF",
        "\xB3" "a" + repeat(' ', 8) + "\xB3" "b" + repeat(' ', 8) + "\xB3",
        "\xB3" + repeat(' ', 9) + "\xB3" + repeat(' ', 9) + "\xB3",
        "\xB3" + repeat(' ', 9) + "\xB3" + repeat(' ', 9) + "\xB3",
        "\xC0" + repeat('\xC4', 9) + "\xC1" + repeat('\xC4', 9) + "\xD9",
    };

    // Four boxes of 10 by 4 cells in two rows and two columns.
    const QByteArray boxBlank = "\xB3" + repeat(' ', 9) + "\xB3" + repeat(' ', 9) + "\xB3";
    // Boxes 32 pixels high are 4 rows each; the second row of boxes starts on row 4, the bottom
    // line of the first, so the grid has 9 lines. Its 21 columns come from two 10-cell boxes
    // sharing column 10.
    const QList<QByteArray> grid2x2 = {
        "\xDA" + repeat('\xC4', 9) + "\xC2" + repeat('\xC4', 9) + "\xBF",
        "\xB3" "a" + repeat(' ', 8) + "\xB3" "b" + repeat(' ', 8) + "\xB3",
        boxBlank,
        boxBlank,
        "\xC3" + repeat('\xC4', 9) + "\xC5" + repeat('\xC4', 9) + "\xB4",
        "\xB3" "c" + repeat(' ', 8) + "\xB3" "d" + repeat(' ', 8) + "\xB3",
        boxBlank,
        boxBlank,
        "\xC0" + repeat('\xC4', 9) + "\xC1" + repeat('\xC4', 9) + "\xD9",
    };

    // One golden page: its texts, the options, the expected lines without CR LF, and the trace
    // message.
    struct Case {
        std::vector<DotMatrixText> texts;
        DotMatrixOptions options;
        QList<QByteArray> lines;
        const char* why;
    };
    // In the wrapping cases a box 63 by 48 pixels is 9 by 6 cells. It spans columns 0 to 9 and
    // rows 0 to 6, giving 7 lines of 10 characters with 8 free cells inside. "Hello world foo"
    // then breaks at the blanks into three pieces, each padded to those 8 cells.
    const Case cases[] = {
        {{text(70, 16, 140, 32, QStringLiteral("Hello"), AllSides)}, simple,
         {simpleEdge, "|Hello" + repeat(' ', 14) + "|", simpleBlank, simpleBlank, simpleEdge},
         "cells of 7 by 8 pixels: the box spans columns 10 to 30 and rows 2 to 6; the blank rows above and the ten "
         "blank columns at the left are not written"},
        {{text(70, 16, 140, 32, QStringLiteral("Hello"), AllSides)}, box,
         {"\xDA" + repeat('\xC4', 19) + "\xBF", "\xB3Hello" + repeat(' ', 14) + "\xB3",
          "\xB3" + repeat(' ', 19) + "\xB3", "\xB3" + repeat(' ', 19) + "\xB3", "\xC0" + repeat('\xC4', 19) + "\xD9"},
         "the box-drawing set has its own corners"},
        {{text(0, 0, 70, 32, QStringLiteral("a"), AllSides), text(70, 0, 70, 32, QStringLiteral("b"), AllSides)}, box,
         shared, "a box starting on its neighbour's right side shares it; the ends of that column become T junctions"},
        {{text(0, 0, 70, 32, QStringLiteral("a"), AllSides), text(77, 0, 63, 32, QStringLiteral("b"), AllSides)}, box,
         shared, "a box starting one column right of its neighbour's side moves onto it and widens by one"},
        {{text(0, 0, 63, 48, QStringLiteral("Hello world foo"), AllSides)}, simple,
         {"+--------+", "|Hello   |", "|world   |", "|foo     |", "|        |", "|        |", "+--------+"},
         "words wrap at the last blank that fits in the width less one"},
        {{text(0, 0, 63, 24, QStringLiteral("Hello world foo"), AllSides)}, simple,
         {"+--------+", "|Hello   |", "|world   |", "+--------+"}, "a box three cells high takes two pieces, the rest is cut off"},
        {{text(0, 0, 63, 24, QStringLiteral("Hello world foo"), 0, haLeft, vaBottom)}, empty,
         {"Hello", "world", "", "", ""},
         "the cut-off text counts three lines (the last one empty), so aligned to the bottom it starts a row higher"},
        {{text(0, 0, 56, 32, QStringLiteral("x"), 0, haLeft, vaTop)}, empty, {"", "x", "", "", "", ""},
         "at the top: the row below the box's first"},
        {{text(0, 0, 56, 32, QStringLiteral("x"), 0, haLeft, vaCenter)}, empty, {"", "", "x", "", "", ""},
         "centred in a box 4 cells high: row y + 2"},
        {{text(0, 0, 56, 32, QStringLiteral("x"), 0, haLeft, vaBottom)}, empty, {"", "", "", "x", "", ""},
         "at the bottom: the row above the box's last"},
        {{text(0, 0, 77, 16, QStringLiteral("0123456789")), text(0, 16, 77, 16, QStringLiteral("ab"), 0, haRight),
          text(0, 32, 77, 16, QStringLiteral("ab"), 0, haCenter)},
         plain, {"0123456789", "        ab", "    ab"}, "right and centred in a field of the width less one"},
        {{text(0, 0, 35, 16, QStringLiteral("abcdefgh"))}, plain, {"abcd"},
         "a box two cells high holds one piece: the word is broken at the width and the rest dropped"},
        {{text(73.5, 0, 14, 16, QStringLiteral("a")), text(80.5, 16, 14, 16, QStringLiteral("b"))}, lead,
         {repeat(' ', 11) + "a", repeat(' ', 13) + "b"}, "10.5 cells round to column 10 and 11.5 to 12: halves go to even"},
        {{text(0, 0, 77, 16, QStringLiteral("a\u00A0b"))}, plain, {"a b"}, "a no-break space is written as a blank"},
        {{text(0, 0, 77, 16, QStringLiteral("a\u00A0b"))}, oem, {"a\xFF" "b"}, "but kept in the OEM code page"},
        {{text(0, 0, 140, 16, QStringLiteral("Протокол"))}, oem, {FromUnicode(u"Протокол", OemCodePage)},
         "texts go from the ANSI to the OEM code page"},
        {{text(0, 0, 140, 16, QStringLiteral("a +- b")), text(0, 32, 140, 16, QStringLiteral("x"), AllSides)}, simple,
         {" a +- b", "+-------------------+", "|x                  |", "+-------------------+"},
         "characters of a text that look like frame parts are text, not junctions to settle"},
        {{text(0, 0, 140, 16, QStringLiteral("ДАД")), text(0, 32, 140, 16, QStringLiteral("x"), AllSides)}, box,
         {" " + cp1251(QStringLiteral("ДАД")), "\xDA" + repeat('\xC4', 19) + "\xBF", "\xB3x" + repeat(' ', 18) + "\xB3",
          "\xC0" + repeat('\xC4', 19) + "\xD9"},
         "in code page 1251 Д and А have the codes of the box-drawing line and corner: the letters stay"},
        {{text(0, 0, 14, 16, QStringLiteral("|")), text(14, 8, 70, 24, QStringLiteral("b"), AllSides)}, simple,
         {"|+---------+", " |b        |", " |         |", " +---------+"},
         "a \"|\" of a text beside a box does not pull the box onto it"},
        {{text(0, 0, 70, 32, QStringLiteral("a"), AllSides), text(70, 0, 70, 32, QStringLiteral("b"), AllSides),
          text(0, 32, 70, 32, QStringLiteral("c"), AllSides), text(70, 32, 70, 32, QStringLiteral("d"), AllSides)},
         box, grid2x2, "four boxes meeting in a cross: every junction of the grid gets its own character"},
        {{text(0, 0, 70, 32, QStringLiteral("a"), ftTop | ftBottom)}, simple,
         {repeat('-', 11), " a", repeat('-', 11)}, "a box with only its top and bottom: the corners join the lines"},
        {{text(0, 0, 70, 32, QStringLiteral("a"), ftLeft | ftRight)}, simple,
         {"|" + repeat(' ', 9) + "|", "|a" + repeat(' ', 8) + "|", "|" + repeat(' ', 9) + "|", "|" + repeat(' ', 9) + "|",
          "|" + repeat(' ', 9) + "|"},
         "a box with only its sides: the corners continue the vertical lines"},
    };
    // Every case is checked even after one fails; SCOPED_TRACE puts the case's why into each
    // failure message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(linesOf(c.texts, c.options), c.lines);
    }
}

// Checks the scale factors with LeadSpaces and the two counters DotMatrixPage returns beside the
// bytes, then checks geometry that cannot be placed.
TEST(DotMatrixPage, LeadSpacesScalesAndCounters)
{
    DotMatrixOptions options;
    options.LeadSpaces = true;
    options.ScaleWidth = 2;
    options.ScaleHeight = 0.5;
    const std::vector<DotMatrixText> texts = {text(70, 32, 70, 32, QStringLiteral("abc")),
                                              text(70, 64, 70, 32, QStringLiteral("abcdef"))};
    // The page is 140 by 96 pixels, as far as the lower text reaches.
    const DotMatrixPageText page = DotMatrixPage(texts, 140, 96, options);
    // Scale 2 across: column 20, field 19; scale 0.5 down: boxes two rows
    // high from rows 2 and 4, their texts a row below.
    EXPECT_EQ(page.Bytes, repeat(' ', 21) + "abc\r\n" + repeat(' ', 21) + "abcdef\r\n");
    // The text starts one column right of its box's column 20, giving 21 leading spaces; adding
    // the 6 letters of "abcdef" gives a widest line of 27.
    EXPECT_EQ(page.MaxLineWidth, 27);
    // Only the two lines holding text are counted, because without EmptyLines the blank rows
    // between them are not written.
    EXPECT_EQ(page.LineCount, 2);

    // Geometry no page has: nothing lands outside the grid, and nothing breaks.
    DotMatrixOptions odd;
    odd.Borders = true;
    // Huge, negative and NaN values for position and size, on boxes with all sides framed.
    const std::vector<DotMatrixText> far = {text(-1e300, std::nan(""), 70, -50, QStringLiteral("x"), AllSides),
                                            text(1e300, 1e300, 1e308, 1e308, QStringLiteral("y"), AllSides),
                                            text(0, 0, 70, 16, QStringLiteral("seen"))};
    // Only the ordinary text reaches the output; the others neither draw frame parts into the 70
    // by 16 page nor throw.
    EXPECT_EQ(DotMatrixPage(far, 70, 16, odd).Bytes, "seen\r\n");
}

// WrapDotMatrixText takes the text, the width of a piece and the most pieces to keep, and returns
// the pieces ending in CR.
TEST(DotMatrixPage, WordWrapping)
{
    struct Case {
        const char* text;
        int width;
        int pieces;
        QByteArray wrapped;
        const char* why;
    };
    // Width is in cells and pieces is the piece limit. A width of 0 with a huge limit checks that
    // wrapping stops rather than looping on empty pieces, and a limit of 0 yields an empty result.
    const Case cases[] = {
        {"Hello world foo", 7, 4, "Hello \rworld \rfoo", "the blank stays at the end of its piece"},
        {"Hello world foo", 7, 2, "Hello \rworld \r", "after the last piece the rest is dropped; its break stays"},
        {"ab cd", 2, 9, "ab\rcd", "a blank just after a full piece is dropped"},
        {"abc-def", 4, 9, "abc-\rdef", "a dash is a break point and stays"},
        {"abcdefgh", 3, 9, "abc\rdef\rgh", "a word longer than the width breaks after the width"},
        {"ab\r\ncd", 5, 9, "ab\rcd", "a line break in the text ends a piece"},
        {"abcd\r\nef", 4, 9, "abcd\ref", "a line of exactly the width followed by its break makes no empty line"},
        {"abc", 0, 1000000, "\r", "a box one cell wide has no room: wrapping stops instead of taking empty pieces"},
        {"abc", 5, 0, "", "a box one cell high has room for no piece"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The returned bytes are compared whole, including each CR separator.
        EXPECT_EQ(WrapDotMatrixText(c.text, c.width, c.pieces), c.wrapped);
    }
}

// Checks the printer-type table and how BuildInitString puts together each command's on or off
// sequence.
TEST(TxtExportPrinterTypes, InitStrings)
{
    TfrxTXTExport filter(nullptr, true);
    // Four printer types, numbered 0 to 3; type 0 has no commands.
    ASSERT_EQ(filter.PrinterTypeCount(), 4);
    // Names are compared byte for byte as the table stores them.
    EXPECT_EQ(filter.PrinterTypes.Type(1).Name, QByteArray("EPSON ESC/P2 Matrix/Stylus)"));
    EXPECT_EQ(filter.PrinterTypes.Type(1).Commands[9].Name, QByteArray("Linefeed 1/8\""));
    EXPECT_EQ(filter.PrinterTypes.Type(2).Commands[5].Name, QByteArray("Condenced"));

    struct Case {
        int type;
        std::vector<int> enabled;
        QByteArray init;
        const char* why;
    };
    // Lengths are given explicitly where a sequence holds a zero byte, so the literal is not cut
    // at that byte.
    const Case cases[] = {
        {1, {}, QByteArray("\x12\x1B\x48\x1B\x35\x1B\x57\x00\x1B\x50", 10), "every off sequence; the zero byte is kept"},
        {1, {0, 5}, QByteArray("\x1B\x40\x12\x1B\x47\x1B\x35\x1B\x57\x00\x1B\x50", 12), "Reset and Bold on"},
        {2, {5}, "\x1B&l0O\x1B(s0S\x1B(s0B\x1B(s2Q\x1B(s12H\x1B&l8D", "HP, condensed"},
        {3, {2}, "\x1B" "0I\x12\x1B\x48\x1B\x35\x1B\x50", "CANON/IBM Pica"},
        {0, {}, "", "NONE has no commands"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A fresh export per case, so commands enabled for one case do not leak into the next.
        TfrxTXTExport f(nullptr, true);
        f.SelectedPrinterType = c.type;
        for (int i : c.enabled)
            f.PrinterTypes.Type(c.type).Commands[std::size_t(i)].Enabled = true;
        // A stale init string, to show that BuildInitString replaces it rather than appending to
        // it.
        f.InitString = "left from before";
        f.BuildInitString();
        EXPECT_EQ(f.InitString, c.init);
    }
}

// Saving writes the type and one line per command; loading reads them back and rebuilds the init
// string. A bad file throws and leaves the export as it was.
TEST(TxtExportPrinterTypes, SettingsFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("epson.fpi"));
    {
        TfrxTXTExport filter(nullptr, true);
        filter.SelectedPrinterType = 1;
        filter.PrinterTypes.Type(1).Commands[0].Enabled = true;
        filter.PrinterTypes.Type(1).Commands[5].Enabled = true;
        filter.SavePrinterSettings(path);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A settings file is the type number followed by one True or False line per command of that
    // type, each line ending in CR LF: twelve command lines here, with Reset (0) and Bold (5) on.
    EXPECT_EQ(file.readAll(), "1\r\nTrue\r\nFalse\r\nFalse\r\nFalse\r\nFalse\r\nTrue\r\n" + QByteArray("False\r\n").repeated(6));

    TfrxTXTExport loaded(nullptr, true);
    loaded.LoadPrinterSettings(path);
    EXPECT_EQ(loaded.SelectedPrinterType, 1);
    // Loading rebuilds the init string from the loaded flags: the same 12 bytes as the Reset and
    // Bold case in InitStrings.
    EXPECT_EQ(loaded.InitString, QByteArray("\x1B\x40\x12\x1B\x47\x1B\x35\x1B\x57\x00\x1B\x50", 12));

    struct Bad {
        QByteArray content;
        const char* message;
        const char* why;
    };
    // Each bad file must raise an error whose message holds the given text.
    const Bad bad[] = {
        {"4\r\nTrue\r\n", "printer type 4; the types are numbered 0 to 3", "a type beyond the table"},
        {"-1\r\n", "printer type -1", "a negative type"},
        {"EPSON\r\nTrue\r\n", "'EPSON' is not a valid integer value", "no number"},
        {"", "'' is not a valid integer value", "an empty file"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.why);
        const QString badPath = dir.filePath(QStringLiteral("bad.fpi"));
        QFile out(badPath);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(b.content);
        out.close();
        // A load that returns without throwing counts as a failure.
        try {
            loaded.LoadPrinterSettings(badPath);
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(b.message))) << e.message().toStdString();
            // The error message starts with the path of the file that could not be read.
            EXPECT_TRUE(e.message().startsWith(badPath)) << "names the file";
        }
        // A failed load keeps the type and the 12-byte init string from the good load before it.
        EXPECT_EQ(loaded.SelectedPrinterType, 1) << "nothing changes";
        EXPECT_EQ(loaded.InitString.size(), 12);
    }

    // A short file changes the commands it lists and leaves the others.
    QFile shortFile(dir.filePath(QStringLiteral("short.fpi")));
    ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
    // This file lists only the first two commands and has no CR LF after the last line.
    shortFile.write("1\r\nFalse\r\nTrue");
    shortFile.close();
    loaded.LoadPrinterSettings(shortFile.fileName());
    const auto& commands = loaded.PrinterTypes.Type(1).Commands;
    EXPECT_FALSE(commands[0].Enabled);
    EXPECT_TRUE(commands[1].Enabled);
    // Command 5 is not in the short file, so it keeps the value from the earlier load.
    EXPECT_TRUE(commands[5].Enabled) << "Bold stays on";

    // A command is on when its line holds "True" as written, wherever in the line.
    struct Line {
        QByteArray line;
        bool enabled;
    };
    // The match is case-sensitive and can fall anywhere in the line: "IsTrue" counts, while
    // "true", "TRUE", "1" and an empty line do not.
    const Line lines[] = {{"True", true}, {" True ", true}, {"IsTrue", true}, {"true", false}, {"TRUE", false},
                          {"1", false}, {"", false}};
    for (const Line& l : lines) {
        SCOPED_TRACE(l.line.toStdString());
        QFile one(dir.filePath(QStringLiteral("one.fpi")));
        ASSERT_TRUE(one.open(QIODevice::WriteOnly | QIODevice::Truncate));
        one.write("3\r\n" + l.line + "\r\n");
        one.close();
        // The flag is first set to the opposite of the expected result, so each load has to change
        // it.
        loaded.PrinterTypes.Type(3).Commands[0].Enabled = !l.enabled;
        loaded.LoadPrinterSettings(one.fileName());
        EXPECT_EQ(loaded.SelectedPrinterType, 3);
        EXPECT_EQ(loaded.PrinterTypes.Type(3).Commands[0].Enabled, l.enabled);
    }
}

// FrameSet returns the characters the export draws frames with: the custom set when it is long
// enough, otherwise the simple or box-drawing set.
TEST(TxtExportFrameSet, ActiveSet)
{
    struct Case {
        QByteArray custom;
        bool pseudographic;
        QByteArray set;
        const char* why;
    };
    // A 12-character custom set yields its first 11 characters; a 3-character one is ignored.
    const Case cases[] = {
        {"", false, SimpleFrameSet, "the simple set by default"},
        {"", true, BoxDrawingFrameSet, "the box-drawing set when asked"},
        {"#=**********", true, "#=*********", "a custom set replaces both; beyond 11 characters nothing counts"},
        {"#=*", false, SimpleFrameSet, "a custom set too short to name every part: the simple set stands in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TfrxTXTExport filter(nullptr, true);
        filter.CustomFrameSet = c.custom;
        filter.Pseudogrpahic = c.pseudographic;
        EXPECT_EQ(filter.FrameSet(), c.set);
    }
}

namespace {

// Whatever raw jobs the export sends, kept instead of printed; the export's
// printing is put back as it was afterwards.
struct RecordedPrinting {
    // The hooks as they were before this object replaced them; the member initializer runs before
    // the constructor body, so it catches the real ones.
    TxtExportPrinting saved = txtExportPrinting();
    std::vector<std::pair<QString, QByteArray>> jobs;
    bool printers = true;
    int refuseFrom = -1; // the job that fails, -1 for none
    int dialogs = 0;
    bool dialogAnswer = true;

    RecordedPrinting()
    {
        txtExportPrinting().hasPrinters = [this] { return printers; };
        // Records each raw job in order. Once refuseFrom jobs have been recorded it throws
        // instead, so refuseFrom 1 takes the first copy and refuses the second.
        txtExportPrinting().printRaw = [this](const QString& title, const QByteArray& data) {
            if (refuseFrom >= 0 && int(jobs.size()) >= refuseFrom)
                throw Exception(QStringLiteral("the printer did not take the job"));
            jobs.emplace_back(title, data);
        };
        // Counts the dialogs shown and sets Copies to 3, so a test can see that copies chosen in
        // the dialog are the ones printed.
        txtExportPrinting().printDialog = [this](TfrxTXTExport& filter) {
            ++dialogs;
            filter.Copies = 3;
            return dialogAnswer;
        };
    }
    // Puts the real printing hooks back, so later tests are not recorded.
    ~RecordedPrinting() { txtExportPrinting() = saved; }
};

struct TxtExportTest : ::testing::Test {
    ExportFixture f;
    QTemporaryDir dir;
    // The export under test, reused across the cases of a test.
    TfrxTXTExport filter{nullptr, true};

    void SetUp() override
    {
        // No setup dialog and no progress window, so the export runs unattended and writes into
        // the temporary directory.
        filter.ShowDialog = false;
        filter.ShowProgress = false;
        filter.FileName = dir.filePath(QStringLiteral("out.prn"));
    }
    // Adds the pages to the fixture's report and returns whether the export succeeded.
    bool run(int pages)
    {
        f.addPages(pages);
        return f.report.Export(&filter);
    }
    // Reads back the exported file, or an empty array when the file does not exist.
    QByteArray file() const
    {
        QFile file(filter.FileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(TxtExportTest, FormFeedsAndInitString)
{
    struct Case {
        bool pageBreaks;
        bool preview;
        int formFeeds;
        bool init;
        const char* why;
    };
    const Case cases[] = {
        {true, false, 3, true, "a form feed after every page, none more"},
        {false, false, 1, true, "without page breaks one form feed ends the file"},
        {false, true, 0, false, "the dialog's preview writes neither the final form feed nor the init string"},
    };
    // The three pages are added once; each case exports the same report again over the same file.
    f.addPages(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        filter.PageBreaks = c.pageBreaks;
        filter.PreviewInstance = c.preview;
        // An init string holding a zero byte, given by length so that byte is kept.
        filter.InitString = QByteArray("\x1B@\x00\x0F", 4);
        // On failure the report's collected errors are shown.
        ASSERT_TRUE(f.report.Export(&filter)) << f.report.Errors.Items().join(u'\n').toStdString();
        const QByteArray bytes = file();
        EXPECT_EQ(bytes.count('\f'), c.formFeeds);
        // The file starts with the init string unless the export is the dialog's preview.
        EXPECT_EQ(bytes.startsWith(filter.InitString), c.init);
        if (c.formFeeds > 0) {
            EXPECT_TRUE(bytes.endsWith('\f'));
        }
        // Each mode writes the same page text, three occurrences of it, so switching the form
        // feeds or the preview neither drops nor repeats any.
        EXPECT_EQ(bytes.count(cp1251(QStringLiteral("Строка"))), 3);
    }
}

TEST_F(TxtExportTest, IconvReadsBothCodePages)
{
    // The data memo gets a full box, so frame characters appear in the file.
    f.dataMemo->Frame().Typ = AllSides;
    filter.Borders = true;
    filter.Pseudogrpahic = true;
    filter.OEMCodepage = true;
    filter.PageBreaks = false;
    ASSERT_TRUE(run(1));
    int code = -1;
    // The OEM file with box-drawing frames must convert from CP866 without errors and show both
    // the frame characters and the Cyrillic text.
    QString text = iconv(filter.FileName, "CP866", &code);
    ASSERT_EQ(code, 0) << "iconv refuses the file";
    EXPECT_TRUE(text.contains(QStringLiteral("┌─"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("─┐")));
    EXPECT_TRUE(text.contains(QStringLiteral("│Строка 1"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("└─")));
    EXPECT_TRUE(text.contains(QStringLiteral("Протокол")));

    // A second pass in the ANSI code page with the simple frame set, read as CP1251.
    filter.OEMCodepage = false;
    filter.Pseudogrpahic = false;
    ASSERT_TRUE(f.report.Export(&filter));
    text = iconv(filter.FileName, "CP1251", &code);
    ASSERT_EQ(code, 0);
    EXPECT_TRUE(text.contains(QStringLiteral("|Строка 1"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("+---"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Страница 1")));
}

TEST_F(TxtExportTest, PrintedCopiesCarryTheInitStringOnceAndTheFileGoes)
{
    RecordedPrinting printing;
    // Type 1 with Reset and Bold on, built the same way as in InitStrings.
    filter.SelectedPrinterType = 1;
    filter.PrinterTypes.Type(1).Commands[0].Enabled = true;
    filter.PrinterTypes.Type(1).Commands[5].Enabled = true;
    filter.BuildInitString();
    const QByteArray init = filter.InitString;
    filter.PrintAfter = true;
    filter.PrinterDialog = false;
    filter.Copies = 2;
    f.addPages(2);
    // The text as it is without printing, to compare the jobs with.
    filter.PrintAfter = false;
    ASSERT_TRUE(f.report.Export(&filter));
    const QByteArray exported = file();
    ASSERT_TRUE(exported.startsWith(init));
    filter.PrintAfter = true;

    ASSERT_TRUE(f.report.Export(&filter)) << f.report.Errors.Items().join(u'\n').toStdString();
    // Copies is 2 and no dialog is shown, so exactly two jobs are sent.
    ASSERT_EQ(printing.jobs.size(), 2u);
    for (const auto& [title, data] : printing.jobs) {
        EXPECT_EQ(title, filter.FileName);
        // Every job equals the whole file: the init string is at its head once and is not added
        // again per copy.
        EXPECT_EQ(data, exported) << "the init string once, then the text";
    }
    // After printing, the file is deleted and no longer listed among the export's output files.
    EXPECT_FALSE(QFile::exists(filter.FileName)) << "printed files are removed";
    EXPECT_FALSE(filter.OutputFiles.contains(filter.FileName));
    EXPECT_EQ(printing.dialogs, 0);
}

TEST_F(TxtExportTest, FileStaysWhenNothingIsPrinted)
{
    struct Case {
        bool subordinate;
        bool printers;
        bool dialog;
        bool dialogAnswer;
        int refuseFrom;
        bool result;
        size_t jobs;
        const char* why;
    };
    // Each case runs subordinate, printers, dialog, dialog answer and refused job against the
    // expected result, the number of jobs and the file; only the last case prints every copy,
    // three chosen in the dialog.
    const Case cases[] = {
        {true, true, false, true, -1, true, 0, "a subordinate export (the mail export's) never prints"},
        {false, false, false, true, -1, true, 0, "without a printer printing is skipped"},
        {false, true, true, false, -1, true, 0, "the print dialog cancelled"},
        {false, true, false, true, 1, false, 1, "the printer refused the second copy: an error, and the file stays"},
        {false, true, true, true, -1, true, 3, "the dialog's copies count"},
    };
    f.addPages(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A fresh recorder per case, so jobs start at zero and the real hooks return at the end of
        // each pass.
        RecordedPrinting printing;
        printing.printers = c.printers;
        printing.dialogAnswer = c.dialogAnswer;
        printing.refuseFrom = c.refuseFrom;
        filter.Subordinate = c.subordinate;
        filter.PrintAfter = true;
        filter.PrinterDialog = c.dialog;
        filter.Copies = 2;
        // The file name is set again every pass, since a printed run removes its file.
        filter.FileName = dir.filePath(QStringLiteral("out.prn"));
        // Errors are cleared so the check on the error text concerns this case only.
        f.report.Errors.Clear();
        EXPECT_EQ(f.report.Export(&filter), c.result);
        EXPECT_EQ(printing.jobs.size(), c.jobs);
        // The file is deleted only when printing finished, which in this table means the
        // three-copy case; a refused copy leaves it in place.
        EXPECT_EQ(QFile::exists(filter.FileName), c.jobs != 3) << filter.FileName.toStdString();
        if (!c.result) {
            EXPECT_TRUE(f.report.Errors.Items().join(u'\n').contains(QStringLiteral("did not take the job")));
        }
        if (c.subordinate) {
            EXPECT_TRUE(filter.PrintAfter) << "the operator's choice stays for the exports that follow";
        }
        // Each case starts without the previous case's file.
        QFile::remove(filter.FileName);
    }
}

TEST_F(TxtExportTest, AlwaysWritesTheFileAndLeavesAStreamAlone)
{
    struct Case {
        bool named;
        bool file;
        const char* why;
    };
    const Case cases[] = {
        {true, true, "with a file name and a stream the file is written"},
        {false, false, "a stream without a file name: nothing to write, and the pass still succeeds"},
    };
    f.addPages(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A stream set on the export must receive nothing: output goes to the file name or
        // nowhere.
        QBuffer buffer;
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        filter.OutputStream = &buffer;
        filter.FileName = c.named ? dir.filePath(QStringLiteral("stream.prn")) : QString();
        EXPECT_TRUE(f.report.Export(&filter)) << f.report.Errors.Items().join(u'\n').toStdString();
        EXPECT_EQ(buffer.data(), QByteArray()) << "the stream gets nothing";
        // The export leaves the stream pointer as it found it.
        EXPECT_EQ(filter.OutputStream, &buffer) << "and stays set";
        EXPECT_EQ(QFile::exists(dir.filePath(QStringLiteral("stream.prn"))), c.file);
        if (c.file) {
            EXPECT_TRUE(file().contains(cp1251(QStringLiteral("Строка"))));
        }
        // The stream is cleared so the buffer, local to the pass, does not outlive it on the
        // export.
        filter.OutputStream = nullptr;
        QFile::remove(dir.filePath(QStringLiteral("stream.prn")));
    }

    // The setup dialog is not skipped for a stream: it chooses the file.
    int dialogs = 0;
    // A dialog hook for this export class that counts its calls, checks that the dialog sees no
    // stream, and chooses the file; the pass's success is asserted below.
    SetExportDialog(QStringLiteral("TfrxTXTExport"), [&](TfrxCustomExportFilter& shown) {
        ++dialogs;
        EXPECT_EQ(shown.OutputStream, nullptr);
        shown.FileName = dir.filePath(QStringLiteral("chosen.prn"));
        return 1;
    });
    QBuffer buffer;
    filter.OutputStream = &buffer;
    filter.ShowDialog = true;
    EXPECT_TRUE(f.report.Export(&filter));
    // An empty hook clears the dialog hook for later tests.
    SetExportDialog(QStringLiteral("TfrxTXTExport"), {});
    EXPECT_EQ(dialogs, 1);
    // The stream is hidden from the dialog only while it runs, then set again.
    EXPECT_EQ(filter.OutputStream, &buffer);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("chosen.prn"))));
    filter.OutputStream = nullptr;
}
