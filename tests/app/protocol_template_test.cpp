/*
 * Checks the embedded protocol template as LoadProtocolTemplate loads it. The checks cover pages,
 * report settings and untouched defaults, declared variables, paper, and each text object's place,
 * text, font, frame and alignment. The Loaded fixture loads a fresh report for every test and
 * looks the main page and memos up by name, so tests share no state. The last tests serialize the
 * loaded report and compare it with ProtocolTemplateFile, once ignoring a PropData attribute and
 * once byte for byte, so loading and saving together must reproduce the embedded file.
 */
#include "app/protocol_template.h"
#include "report/data_page.h"
#include "report/memo_view.h"
#include "report/report.h"
#include "report/report_page.h"
#include "report/variables.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// Loads a fresh template into its own report; page stays null unless the object named MainReport
// is a report page, which tests assert before use.
struct Loaded {
    TfrxReport report;
    TfrxReportPage* page = nullptr;
    Loaded()
    {
        LoadProtocolTemplate(report);
        page = dynamic_cast<TfrxReportPage*>(report.FindObject(QStringLiteral("MainReport")));
    }
    // Looks a text object up by name; null when the name is absent or the object is not a
    // TfrxMemoView.
    TfrxMemoView* memo(const char* name) const
    {
        return dynamic_cast<TfrxMemoView*>(report.FindObject(QString::fromLatin1(name)));
    }
};

TEST(ProtocolTemplate, LoadsWithoutErrors)
{
    Loaded t;
    EXPECT_EQ(t.report.Errors.Count(), 0) << t.report.Errors.Items().join(u'\n').toStdString();
    ASSERT_EQ(t.report.PagesCount(), 2);
    // The data page comes first and the main page second; the pointer found by name must be that
    // second page.
    EXPECT_EQ(t.report.Pages(0)->ClassName(), QStringLiteral("TfrxDataPage"));
    EXPECT_EQ(t.report.Pages(0)->Name(), QStringLiteral("Data"));
    ASSERT_NE(t.page, nullptr);
    EXPECT_EQ(t.report.Pages(1), t.page);
}

TEST(ProtocolTemplate, HasTheReportSettings)
{
    Loaded t;
    EXPECT_EQ(t.report.ScriptLanguage, QStringLiteral("D++Ivoror"));
    // The script text is kept as its four stored lines, empty ones included.
    EXPECT_EQ(t.report.ScriptText, QStringList({"", "{", "", "}"}));
    EXPECT_EQ(t.report.PrintOptions().Printer, QStringLiteral("Default"));
    EXPECT_DOUBLE_EQ(t.report.PreviewOptions().Zoom, 1.0);
    EXPECT_DOUBLE_EQ(t.report.ReportOptions().CreateDate, 39675.5618592593);
    EXPECT_DOUBLE_EQ(t.report.ReportOptions().LastChange, 40521.8439633912);
}

TEST(ProtocolTemplate, KeepsTheDefaultsItDoesNotSet)
{
    Loaded t;
    // Values the template does not set are compared with what the report carries after loading, so
    // a change to the defaults shows up here.
    EXPECT_EQ(t.report.Version(), QStringLiteral("4.15"));
    EXPECT_FALSE(t.report.DotMatrixReport);
    EXPECT_EQ(t.report.IniFile, QStringLiteral("\\Software\\Dudu Reduduz"));
    EXPECT_EQ(t.report.PreviewOptions().Buttons,
              pbPrint | pbLoad | pbSave | pbExport | pbZoom | pbFind | pbOutline | pbPageSetup | pbTools | pbEdit
                  | pbNavigator | pbExportQuick);
    EXPECT_TRUE(t.report.PreviewOptions().Modal) << "the preview opens modally";
    EXPECT_FALSE(t.report.OldStyleProgress) << "and the pages are built while it is on screen";
    EXPECT_EQ(t.report.PrintOptions().PrintOnSheet, 0);
}

// The declared variables: category headings (a leading blank) and the names
// under them, with the irregular spellings and orders of the measuring
// software's own list. None holds a value: the data file answers every name.
TEST(ProtocolTemplate, DeclaresTheVariablesInTheirCategories)
{
    // Names follow the template's order: meters 1 and 2, then the ramps, then meters 3 to 7, then
    // the other variables.
    QStringList expected;
    // Appends meter n's heading, then each name of order with '#' replaced by n: meter(3, ...)
    // adds " Счетчик 3", "Start3Qmid", and so on up to "K3max".
    const auto meter = [&](int n, const QStringList& order) {
        expected += QStringLiteral(" Счетчик %1").arg(n);
        for (const QString& name : order)
            expected += QString(name).replace(u'#', QString::number(n));
    };
    // Meter 1 has its own order and spelling, with Counter first and lowercase v in v1max; meter 2
    // moves Counter after the Qmid names.
    meter(1, {"Counter#", "Start#Qmid", "End#Qmid", "Res#Qmid", "Start#Qmin", "End#Qmin", "Res#Qmin", "Start#Qmax",
              "End#Qmax", "Res#Qmax", "T#min", "T#mid", "T#max", "V#min", "V#mid", "v#max", "RT#", "K#min", "K#mid",
              "K#max"});
    meter(2, {"Start#Qmid", "End#Qmid", "Res#Qmid", "Counter#", "Start#Qmin", "End#Qmin", "Res#Qmin", "Start#Qmax",
              "End#Qmax", "Res#Qmax", "T#min", "T#mid", "T#max", "V#min", "V#mid", "V#max", "RT#", "K#min", "K#mid",
              "K#max"});
    expected += {QStringLiteral(" Рампы"), QStringLiteral("Rampa")};
    // Seven ramps with three flows each, flow varying fastest: Rampa1mid, Rampa1min, Rampa1max,
    // Rampa2mid, and so on.
    for (int r = 1; r <= 7; ++r)
        for (const char* flow : {"mid", "min", "max"})
            expected += QStringLiteral("Rampa%1%2").arg(r).arg(QLatin1String(flow));
    // Meters 3 to 7 place Counter after the Res#Qmax name.
    for (int n = 3; n <= 7; ++n)
        meter(n, {"Start#Qmid", "End#Qmid", "Res#Qmid", "Start#Qmin", "End#Qmin", "Res#Qmin", "Start#Qmax",
                  "End#Qmax", "Res#Qmax", "Counter#", "T#min", "T#mid", "T#max", "V#min", "V#mid", "V#max", "RT#",
                  "K#min", "K#mid", "K#max"});
    expected += {QStringLiteral(" Другие переменные"), "Nomer", "Surname", "Press", "Temper", "Qmax", "Qmid", "Qmin",
                 "Humidity", "Good", "FileName", "QminStart", "QmidStart", "QmaxStart", "Header", "HeaderTop",
                 "RepDate", "DopProc", "DopProcMin", "VetMax", "VetMid", "VetMin", "QMidVal"};
    // Guards the list itself: 7 meters of 21 entries (heading plus 20 names), the ramps' 23
    // (heading, Rampa and 21) and the other 23 make 147 + 23 + 23 = 193.
    ASSERT_EQ(expected.size(), 193);

    Loaded t;
    QStringList names;
    // Names are collected in stored order and compared as one list, so a missing name and a
    // changed order both fail; every value must be empty text.
    for (int i = 0; i < t.report.Variables().Count(); ++i) {
        const TfrxVariable* variable = t.report.Variables().Items(i);
        names += variable->Name;
        EXPECT_TRUE(variable->Value.toString().isEmpty()) << variable->Name.toStdString();
    }
    EXPECT_EQ(names, expected);
}

TEST(ProtocolTemplate, PageIsA4PortraitWithTenMillimetreMargins)
{
    Loaded t;
    ASSERT_NE(t.page, nullptr);
    // The test expects paper size code 9 together with 210 x 297 mm portrait.
    EXPECT_EQ(t.page->PaperSize(), 9);
    EXPECT_EQ(t.page->Orientation(), poPortrait);
    EXPECT_DOUBLE_EQ(t.page->PaperWidth(), 210);
    EXPECT_DOUBLE_EQ(t.page->PaperHeight(), 297);
    for (double margin : {t.page->LeftMargin, t.page->RightMargin, t.page->TopMargin, t.page->BottomMargin})
        EXPECT_DOUBLE_EQ(margin, 10);
    // Width and Height are the whole numbers nearest to 210 and 297 mm times 3.77953, the
    // per-millimetre factor the lowest-object test applies: 793.70 and 1122.52.
    EXPECT_DOUBLE_EQ(t.page->Width(), 794);
    EXPECT_DOUBLE_EQ(t.page->Height(), 1123);
}

TEST(ProtocolTemplate, HoldsSixtyNineTextObjectsInDrawingOrder)
{
    Loaded t;
    ASSERT_NE(t.page, nullptr);
    // The order of Objects is the drawing order, so the names at fixed indices below pin that
    // order down.
    ASSERT_EQ(t.page->Objects().size(), 69);
    for (TfrxComponent* c : t.page->Objects())
        EXPECT_EQ(c->ClassName(), QStringLiteral("TfrxMemoView")) << c->Name().toStdString();
    EXPECT_EQ(t.page->Objects().first()->Name(), QStringLiteral("Memo42"));
    EXPECT_EQ(t.page->Objects().last()->Name(), QStringLiteral("Memo43"));
    // Index 27 opens the eight meter rows of five cells each, so the last meter cell is at 27 + 5
    // x 7 + 4 = 66, Memo40.
    EXPECT_EQ(t.page->Objects().at(27)->Name(), QStringLiteral("Counter1"));
    EXPECT_EQ(t.page->Objects().at(66)->Name(), QStringLiteral("Memo40"));
}

TEST(ProtocolTemplate, TextObjectsAreAsTabled)
{
    // One expected object per row, looked up by name rather than by position.
    struct Case {
        const char* name;
        double left, top, width, height;
        QString text;
        int points;
        bool bold;
        TfrxFrameTypes frame;
        double frameWidth;
        TfrxHAlign hAlign;
        TfrxVAlign vAlign;
    };
    // Frame with all four sides, used by the boxed cells.
    const int all = ftLeft | ftRight | ftTop | ftBottom;
    const Case cases[] = {
        {"Memo42", 39.98344895, 244.07806895, 639.53626053, 362.83464567, "", 10, false, all, 2, haLeft, vaTop},
        {"Memo125", 0, 0, 162.51979, 18.89765, "АО \"Metrovex\"", 12, false, all, 1, haCenter, vaCenter},
        {"HeaderTop", 162.51979, 0, 555.59091, 18.89765, "[HeaderTop]", 10, false, all, 1, haCenter, vaCenter},
        {"Memo296", 241.88992, 30.23624, 94.48825, 18.89765, "Протокол", 12, true, 0, 1, haCenter, vaCenter},
        {"Header1", 0, 56.69295, 563.14997, 41.57483, "[HeaderBottom]", 12, true, 0, 1, haCenter, vaCenter},
        {"Memo297", 510.23655, 94.48825, 56.69295, 18.89765, "Дата", 10, false, 0, 1, haRight, vaCenter},
        {"Memo298", 510.23655, 113.3859, 56.69295, 18.89765, "Рампа", 10, false, 0, 1, haRight, vaCenter},
        {"Memo299", 498.89796, 132.28355, 68.03154, 18.89765, "Оператор", 10, false, 0, 1, haRight, vaCenter},
        {"RepDate", 566.9295, 94.48825, 113.3859, 18.89765, "[RepDate]", 10, false, ftBottom, 1, haCenter, vaCenter},
        {"Rampa1", 566.9295, 113.3859, 113.3859, 18.89765, "[Rampa]", 10, false, ftBottom, 1, haCenter, vaCenter},
        {"Surname1", 566.9295, 132.28355, 113.3859, 18.89765, "[Surname]", 10, false, ftBottom, 1, haCenter, vaCenter},
        {"Temper1", 604.7248, 170.07885, 75.5906, 18.89765, "[Temper]", 10, false, all, 1, haCenter, vaCenter},
        {"Memo300", 578.26809, 170.07885, 22.67718, 18.89765, " \u00BA\u0421", 9, false, 0, 1, haRight, vaCenter},
        {"Memo301", 559.37044, 177.63791, 22.67718, 11.33859, "окр", 6, false, 0, 1, haCenter, vaCenter},
        {"Memo295", 540.47279, 170.07885, 22.67718, 18.89765, "\u0422", 10, false, 0, 1, haRight, vaCenter},
        {"Memo315", 94.48825, 245.66945, 132.28355, 56.69295, "№ счётчика", 12, false, all, 1, haCenter, vaCenter},
        {"Memo575", 491.3389, 661.41775, 151.1812, 18.89765, "", 9, false, ftBottom, 1, haCenter, vaCenter},
        {"Memo576", 498.89796, 672.75634, 136.06308, 37.7953, "подпись оператора", 9, false, 0, 1, haCenter, vaCenter},
        {"Memo577", 279.68522, 759.68553, 124.72449, 18.89765, "Особые отметки", 9, false, 0, 1, haCenter, vaCenter},
        {"Memo578", 15.11812, 737.00835, 699.21305, 18.89765, "", 9, false, ftBottom, 1, haCenter, vaCenter},
        {"VetMax", 264.5671, 283.46475, 71.81107, 18.89765, "[Qmax]", 9, false, 0, 1, haCenter, vaCenter},
        {"Memo583", 396.85065, 283.46475, 113.3859, 18.89765, "[Qmid]", 9, false, 0, 1, haCenter, vaCenter},
        {"Memo586", 544.25232, 283.46475, 113.3859, 18.89765, "[Qmin]", 9, false, 0, 1, haCenter, vaCenter},
        {"Memo2", 226.7718, 245.66945, 151.1812, 56.69295, "Расход Qmax", 12, false, all, 1, haCenter, vaCenter},
        {"Memo3", 377.953, 245.66945, 151.1812, 56.69295, "Расход 0,2 Qmax", 12, false, all, 1, haCenter, vaCenter},
        {"Memo4", 529.1342, 245.66945, 151.1812, 56.69295, "Расход Qmin", 12, false, all, 1, haCenter, vaCenter},
        {"Memo5", 37.7953, 245.66945, 56.69295, 56.69295, "№пп", 12, false, all, 1, haCenter, vaCenter},
        {"Counter1", 94.48825, 302.3624, 132.28355, 37.7953, "[Counter1]", 10, true, all, 1, haCenter, vaCenter},
        {"Memo1", 37.7953, 302.3624, 56.69295, 37.7953, "1.", 12, false, all, 1, haCenter, vaCenter},
        {"Res1Qmin", 529.1342, 302.3624, 151.1812, 37.7953, "[K1min]", 10, true, all, 1, haCenter, vaCenter},
        {"Memo6", 94.48825, 340.1577, 132.28355, 37.7953, "[Counter2]", 10, true, all, 1, haCenter, vaCenter},
        {"Memo36", 94.48825, 566.9295, 132.28355, 37.7953, "[Counter8]", 10, true, all, 1, haCenter, vaCenter},
        {"Memo37", 37.7953, 566.9295, 56.69295, 37.7953, "8.", 12, false, all, 1, haCenter, vaCenter},
        {"Memo40", 529.1342, 566.9295, 151.1812, 37.7953, "[K8min]", 10, true, all, 1, haCenter, vaCenter},
        {"Memo41", 226.7718, 207.87415, 453.5436, 37.7953, "Коррекция, %", 12, false, all, 2, haCenter, vaCenter},
        {"Memo43", 563.14997, 18.89765, 154.96073, 60.47248, "[Type]", 12, true, all, 1, haCenter, vaCenter},
    };
    Loaded t;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TfrxMemoView* m = t.memo(c.name);
        ASSERT_NE(m, nullptr);
        EXPECT_DOUBLE_EQ(m->Left(), c.left);
        EXPECT_DOUBLE_EQ(m->Top(), c.top);
        EXPECT_DOUBLE_EQ(m->Width(), c.width);
        EXPECT_DOUBLE_EQ(m->Height(), c.height);
        // Memo() is the text as lines: an empty text gives no lines, any other text here a single
        // line.
        EXPECT_EQ(m->Memo(), c.text.isEmpty() ? QStringList() : QStringList{c.text});
        // Font, colour, word wrap and expression settings are the same for each listed object, so
        // they are not in the table.
        EXPECT_EQ(m->Font().Name(), QStringLiteral("Arial"));
        EXPECT_EQ(m->Font().Size(), c.points);
        EXPECT_EQ(m->Font().Style(), c.bold ? fsBold : 0);
        EXPECT_EQ(m->Font().Charset(), DEFAULT_CHARSET);
        EXPECT_FALSE(m->ParentFont());
        EXPECT_EQ(m->Frame().Typ, c.frame);
        EXPECT_DOUBLE_EQ(m->Frame().Width(), c.frameWidth);
        EXPECT_EQ(m->HAlign, c.hAlign);
        EXPECT_EQ(m->VAlign, c.vAlign);
        EXPECT_EQ(m->Color, clNone);
        EXPECT_TRUE(m->WordWrap);
        EXPECT_TRUE(m->AllowExpressions);
    }
}

// Objects 28 to 67: per meter N a row of five cells, one row height apart;
// row 1 carries names of its own, the others Memo(5N-4) to Memo(5N).
TEST(ProtocolTemplate, MeterRowsFollowTheirPattern)
{
    // One column of a meter row: text holds %1 for the meter number, and firstName is the name
    // used in row 1.
    struct Cell { double left, width; const char* text; int points; bool bold; const char* firstName; };
    const Cell cells[] = {
        {94.48825, 132.28355, "[Counter%1]", 10, true, "Counter1"},
        {37.7953, 56.69295, "%1.", 12, false, "Memo1"},
        {226.7718, 151.1812, "[K%1max]", 10, true, "Res1Qmax"},
        {377.953, 151.1812, "[K%1mid]", 10, true, "Res1Qmid"},
        {529.1342, 151.1812, "[K%1min]", 10, true, "Res1Qmin"},
    };
    Loaded t;
    ASSERT_NE(t.page, nullptr);
    ASSERT_EQ(t.page->Objects().size(), 69);
    for (int n = 1; n <= 8; ++n) {
        for (int column = 0; column < 5; ++column) {
            const Cell& c = cells[column];
            // Row n, column c sits at 27 + 5(n-1) + c: meter 2's first cell is at 32.
            const int index = 27 + 5 * (n - 1) + column;
            const auto* m = dynamic_cast<const TfrxMemoView*>(t.page->Objects().at(index));
            // From row 2 on, names count up from Memo(5n-4): row 2, column 0 is Memo6, matching
            // the [Counter2] object of the table above; row 1 keeps Counter1, Memo1, Res1Qmax,
            // Res1Qmid and Res1Qmin.
            const QString name = n == 1 ? QString::fromLatin1(c.firstName) : QStringLiteral("Memo%1").arg(5 * n - 4 + column);
            SCOPED_TRACE(name.toStdString());
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->Name(), name);
            // Rows are one 37.7953 height apart: row 8 starts at 302.3624 + 7 x 37.7953 =
            // 566.9295, and EXPECT_NEAR allows for rounding in the product.
            EXPECT_NEAR(m->Top(), 302.3624 + (n - 1) * 37.7953, 1e-9);
            EXPECT_DOUBLE_EQ(m->Left(), c.left);
            EXPECT_DOUBLE_EQ(m->Width(), c.width);
            EXPECT_DOUBLE_EQ(m->Height(), 37.7953);
            // %1 takes the meter number: column 2 in row 3 holds [K3max], although row 1 names
            // that cell Res1Qmax.
            EXPECT_EQ(m->Memo(), QStringList{QString::fromLatin1(c.text).arg(n)});
            EXPECT_EQ(m->Font().Size(), c.points);
            EXPECT_EQ(m->Font().Style(), c.bold ? fsBold : 0);
            EXPECT_EQ(m->Frame().Typ, ftLeft | ftRight | ftTop | ftBottom);
            EXPECT_EQ(m->HAlign, haCenter);
            EXPECT_EQ(m->VAlign, vaCenter);
        }
    }
}

TEST(ProtocolTemplate, LowestObjectEndsWellInsideThePrintableArea)
{
    Loaded t;
    ASSERT_NE(t.page, nullptr);
    double bottom = 0;
    for (const TfrxComponent* c : t.page->Objects())
        bottom = std::max(bottom, c->Top() + c->Height());
    // 778.58318 is Memo577's 759.68553 + 18.89765; the bound 277 x 3.77953 = 1046.93 is the paper
    // height less two 10 mm margins, converted at 3.77953 per millimetre.
    EXPECT_DOUBLE_EQ(bottom, 778.58318);
    EXPECT_LT(bottom, (297 - 20) * 3.77953);
}

// Serializes a freshly loaded template into an in-memory buffer and returns its bytes.
QByteArray savedTemplate()
{
    Loaded t;
    QBuffer saved;
    saved.open(QIODevice::WriteOnly);
    t.report.SaveToStream(saved);
    return saved.data();
}

// Drops the first PropData attribute, from its leading blank to its closing quote, where 11 is the
// length of the searched text: for ` PropData="abc"` at 5 the closing quote is at 19 and 15
// characters go; a file without the attribute comes back unchanged.
QByteArray withoutPropData(QByteArray file)
{
    const qsizetype start = file.indexOf(" PropData=\"");
    if (start >= 0)
        file.remove(start, file.indexOf('"', start + 11) + 1 - start);
    return file;
}

TEST(ProtocolTemplate, SavingKeepsEveryObjectAndSetting)
{
    // Compares everything but that attribute, so a difference elsewhere is reported even when
    // PropData differs too.
    EXPECT_EQ(withoutPropData(savedTemplate()), withoutPropData(ProtocolTemplateFile()));
}

TEST(ProtocolTemplate, SavingGivesBackTheEmbeddedBytes)
{
    // Without these collections the 193 variables of the file would not be read
    // back, and the comparison below would fail for a reason it does not name.
    const ClassInfo& report = TfrxReport::staticClassInfo();
    ASSERT_TRUE(report.findExtraData(QStringLiteral("Datasets"))) << "the report keeps its Datasets collection";
    ASSERT_TRUE(report.findExtraData(QStringLiteral("Variables"))) << "the report keeps its Variables collection";
    EXPECT_EQ(savedTemplate(), ProtocolTemplateFile());
}

} // namespace
