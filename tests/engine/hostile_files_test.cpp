// Report files and prepared-report files from outside, damaged or hostile:
// loading ends in a report or in errors with a message, and whatever loaded
// is prepared, drawn and saved without a crash, a hang or unbounded memory.
#include "core/exception.h"
#include "engine/engine_services.h"
#include "engine/preview_pages.h"
#include "platform/recording_canvas.h"
#include "report/report.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Feeds report files and prepared-page files that are cut short or carry out-of-range numbers,
// broken names and bad references through the engine, and checks that each run ends in a report or
// in load errors with a message. runReportFile loads, prepares, draws and saves a report and
// round-trips its prepared pages. runPreparedReport loads prepared pages whole and then partially,
// draws them and saves them. The report builder and the fixture files supply the input, and each
// test either cuts it at structural characters or edits it case by case. kDeclaration is the XML
// declaration that starts every built report.
const QByteArray kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(VANTOR_TEST_DATA "/") + QLatin1String(name));
    // A file that cannot be opened gives an empty array, which each caller rejects with
    // ASSERT_FALSE before using it.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The report is written to memory; callers ignore the bytes and only need the save to finish.
QByteArray saved(TfrxReport& report)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    report.SaveToStream(buffer);
    return buffer.data();
}

void drawPages(TfrxCustomPreviewPages& pages)
{
    RecordingCanvas canvas;
    // At most the first eight pages are drawn, so a report that prepares very many pages still
    // draws a bounded amount. An Exception from any page ends the loop and passes to the caller.
    for (int i = 0; i < pages.Count() && i < 8; ++i)
        pages.DrawPage(i, canvas, 1, 1, 0, 0);
}

// Both fields stay empty when loading collected nothing and every drawing succeeded.
struct ReportFileRun {
    QString loadErrors; // what loading collected, one a line
    QString drawError;  // the message of a page that could not be drawn
};

// Loads a report file, prepares it, draws its pages, saves both the report
// and the prepared pages and loads the latter again. A page that cannot be
// drawn (a size or a font beyond what a canvas takes) raises an Exception,
// which the preview shows in place of the page and an export reports.
ReportFileRun runReportFile(const QByteArray& bytes)
{
    RegisterEngineServices();
    // The presenter installed here ignores every title and message it is given.
    SetErrorPresenter([](const QString&, const QString&) {});
    ReportFileRun run;
    TfrxReport report;
    report.EngineOptions().NewSilentMode = simSilent;
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    report.LoadFromStream(in);
    // Load errors are read before preparing, so they hold only what the load itself collected.
    run.loadErrors = report.Errors.Items().join(u'\n');
    // When preparing fails, nothing is drawn or round-tripped, but the report is still saved
    // below.
    if (report.PrepareReport()) {
        try {
            drawPages(*report.PreviewPages());
        } catch (const Exception& e) {
            run.drawError = e.message();
        }
        QBuffer pagesOut;
        pagesOut.open(QIODevice::WriteOnly);
        // The prepared pages are written out and loaded into a fresh store owned by another
        // report, so the saved form is drawn too. A draw error from this second pass replaces one
        // from the first.
        report.PreviewPages()->SaveToStream(pagesOut);
        TfrxReport again;
        TfrxPreviewPages pages(&again);
        QBuffer back;
        back.setData(pagesOut.data());
        back.open(QIODevice::ReadOnly);
        pages.LoadFromStream(back, false);
        try {
            drawPages(pages);
        } catch (const Exception& e) {
            run.drawError = e.message();
        }
    }
    saved(report);
    return run;
}

// Loads a prepared report whole and partially, draws its pages and saves it.
// Empty when it loaded, else the message of the load's error.
QString runPreparedReport(const QByteArray& bytes)
{
    QString error;
    // The same bytes are loaded twice, first whole and then partially. A load that throws skips
    // that pass's drawing and saving, and a later error replaces an earlier one, so the result is
    // the last message seen.
    for (const bool partial : {false, true}) {
        TfrxReport report;
        TfrxPreviewPages pages(&report);
        QBuffer in;
        in.setData(bytes);
        in.open(QIODevice::ReadOnly);
        try {
            pages.LoadFromStream(in, partial);
        } catch (const Exception& e) {
            error = e.message();
            continue;
        }
        try {
            drawPages(pages);
        } catch (const Exception& e) {
            error = e.message(); // a page that does not build is refused with a message
        }
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        pages.SaveToStream(out);
    }
    return error;
}

// A page with one data band of three rows and one text object; the
// placeholders take the attributes of a case.
QByteArray report(const QByteArray& pageAttributes, const QByteArray& bandAttributes,
                  const QByteArray& memoAttributes, const QByteArray& more = QByteArray())
{
    // The more argument goes after the data band and inside the page, which lets a case add
    // further objects or bands. The text object prints the line number of each of the three rows.
    return kDeclaration + "<TfrxReport><TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" " +
           pageAttributes + "><TfrxMasterData Name=\"Rows\" Height=\"24\" Top=\"20\" Width=\"700\" RowCount=\"3\" " +
           bandAttributes +
           "><TfrxMemoView Name=\"M\" Left=\"0\" Top=\"0\" Width=\"80\" Height=\"24\" Text=\"[Line#]\" " +
           memoAttributes + "/></TfrxMasterData>" + more + "</TfrxReportPage></TfrxReport>";
}

TEST(HostileReportFile, CutAtEveryStructuralBoundary)
{
    QByteArray whole = fixture("reports/rows.fr3");
    ASSERT_FALSE(whole.isEmpty());
    // The row count is lowered from 100 to 3 so that each of the many cuts prepares little.
    whole.replace("RowCount=\"100\"", "RowCount=\"3\"");
    int cuts = 0;
    for (qsizetype at = 0; at < whole.size(); ++at) {
        // Only positions holding one of < > " = are cut, and left(at) stops just before that
        // character, so each prefix ends right before a tag opens or closes, a quote or an equals
        // sign.
        if (!QByteArrayView("<>\"=").contains(whole[at]))
            continue;
        SCOPED_TRACE(at);
        const ReportFileRun run = runReportFile(whole.left(at));
        // Every prefix must be refused with some load error, and whatever it still prepares must
        // draw without an error.
        EXPECT_FALSE(run.loadErrors.isEmpty()) << "a cut file is no complete report";
        EXPECT_TRUE(run.drawError.isEmpty()) << run.drawError.toStdString();
        ++cuts;
    }
    // More than 100 cuts shows the fixture gave the loop enough boundaries to be a real test.
    EXPECT_GT(cuts, 100);
}

TEST(HostileReportFile, NumbersNamesAndReferences)
{
    // What loading reports and what drawing reports (empty: nothing), or a
    // part of it; every other case prepares, draws and saves as it stands.
    struct Case {
        QByteArray bytes;
        const char* why;
        // An empty load text means no load error is expected at all; otherwise the collected
        // errors must contain it. The draw text is compared whole, so an empty one requires every
        // drawn page to succeed.
        const char* load = "";
        const char* draw = "";
    };
    const char* const kNaN = "'NaN' is not a valid floating point value";
    const char* const kOutOfRange = "Page 1 cannot be drawn: a size, position or font height on it is out of range";
    // Two entity declarations, the second built from the first, which the page's Text then uses;
    // the case expects the whole file refused.
    const QByteArray laughs = "<!DOCTYPE r [<!ENTITY x \"xxxxxxxxxx\"><!ENTITY y \"&x;&x;&x;&x;&x;&x;&x;&x;&x;&x;\">]>";
    const Case cases[] = {
        {report("", "", "Left=\"NaN\" Top=\"NaN\""), "NaN positions", kNaN},
        {report("", "", "Width=\"inf\" Height=\"-inf\""), "infinite sizes",
         "'-inf' is not a valid floating point value"},
        {report("", "", "Left=\"1e308\" Top=\"-1e308\""), "positions at the ends of the double range"},
        {report("", "", "Left=\"-0\" Width=\"-80\" Height=\"-24\""), "negative sizes"},
        {report("", "", "Font.Height=\"-2147483648\""), "the most negative font height", "", kOutOfRange},
        {report("", "", "Font.Height=\"2147483647\" Font.Size=\"0\""), "the largest font height"},
        {report("", "", "Frame.Width=\"NaN\" Frame.Typ=\"15\""), "a NaN frame width", kNaN},
        {report("", "", "Frame.Width=\"1e308\" Frame.Typ=\"15\""), "a huge frame width", "", kOutOfRange},
        {report("", "", "Rotation=\"-2147483648\""), "a rotation out of range"},
        {report("", "Height=\"NaN\"", ""), "a NaN band height", kNaN},
        {report("", "Height=\"1e308\"", ""), "a band taller than any page"},
        {report("", "Height=\"-24\"", ""), "a negative band height"},
        {report("", "RowCount=\"-1\"", ""), "a negative row count"},
        {report("PaperWidth=\"0\" PaperHeight=\"0\"", "", ""), "a page of no size"},
        {report("PaperWidth=\"-210\" PaperHeight=\"NaN\"", "", ""), "a page of negative and NaN size", kNaN},
        {report("PaperWidth=\"1e308\" PaperHeight=\"1e308\"", "", ""), "a page of the largest size",
         "Paper size 1e+308 mm is out of range"},
        {report("LeftMargin=\"1e308\" TopMargin=\"-1e308\"", "", ""), "margins out of range", "", kOutOfRange},
        {report("Columns=\"-1\" ColumnWidth=\"NaN\"", "", ""), "negative columns", kNaN},
        {report("Columns=\"100000\"", "", ""), "a hundred thousand columns"},
        {report("", "", "", "<TfrxMemoView Name=\"M\" Text=\"second\"/>"), "duplicate names"},
        {report("", "DataSet=\"Missing\" DataSetName=\"Missing\"", ""), "a data set that is not there"},
        {report("", "Child=\"NoSuchBand\"", ""), "a child band that is not there"},
        {report("", "Child=\"Rows\"", ""), "a band that is its own child"},
        {report("", "Child=\"C1\"",
                "", "<TfrxChild Name=\"C1\" Height=\"10\" Child=\"C2\"/>"
                    "<TfrxChild Name=\"C2\" Height=\"10\" Child=\"C1\"/>"),
         "two child bands naming each other", "Circular child reference is not allowed"},
        {report("", "", "Text=\"&#55296;&#57343;&#56320;\""), "lone UTF-16 surrogates in a text"},
        {report("", "", "Text=\"\xC0\xAF\xED\xA0\x80\xFF\""), "invalid UTF-8 in a text"},
        {report("", "", "Text=\"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]\""),
         "nested brackets"},
        {kDeclaration + laughs + "<TfrxReport><TfrxReportPage Name=\"Page1\" Text=\"&y;&y;&y;&y;\"/></TfrxReport>",
         "entity declarations", "Invalid file format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ReportFileRun run;
        // ASSERT_NO_THROW fails the test on any exception that leaves the run, including ones
        // raised while loading or preparing, which runReportFile does not catch.
        ASSERT_NO_THROW(run = runReportFile(c.bytes));
        EXPECT_EQ(run.loadErrors.isEmpty(), !*c.load) << run.loadErrors.toStdString();
        EXPECT_TRUE(run.loadErrors.contains(QLatin1String(c.load))) << run.loadErrors.toStdString();
        EXPECT_EQ(run.drawError.toStdString(), c.draw);
    }
}

TEST(HostilePreparedReport, CutAtEveryStructuralBoundary)
{
    const QByteArray whole = fixture("prepared_pages/small.fp3");
    ASSERT_FALSE(whole.isEmpty());
    int cuts = 0;
    for (qsizetype at = 0; at < whole.size(); ++at) {
        if (!QByteArrayView("<>\"=").contains(whole[at]))
            continue;
        SCOPED_TRACE(at);
        // runPreparedReport catches Exception from loading and drawing, so this check fails only
        // on another exception type or on one thrown while saving.
        EXPECT_NO_THROW(runPreparedReport(whole.left(at)));
        ++cuts;
    }
    EXPECT_GT(cuts, 100);
}

TEST(HostilePreparedReport, NumbersNamesAndReferences)
{
    const QByteArray whole = fixture("prepared_pages/small.fp3");
    ASSERT_FALSE(whole.isEmpty());
    struct Case {
        QByteArray from, to;
        const char* why;
    };
    const Case cases[] = {
        {"<b1 t=\"0\">", "<b1 t=\"NaN\">", "a NaN band position"},
        {"<b1 t=\"0\">", "<b1 t=\"1e308\" l=\"-1e308\">", "positions at the ends of the range"},
        {"<m1 u=", "<m1 l=\"inf\" t=\"-inf\" w=\"-5\" h=\"NaN\" u=", "infinite and negative sizes"},
        {"PaperHeight=\"297\"", "PaperWidth=\"-210\" PaperHeight=\"NaN\"", "a page of negative size"},
        {"PaperHeight=\"297\"", "PaperWidth=\"1e308\" PaperHeight=\"1e308\"", "a page of the largest size"},
        {"<m1 name=\"Page0.Memo1\"/>", "", "a dictionary entry that is missing"},
        {"<m1 name=\"Page0.Memo1\"/>", "<m1 name=\"Page0.Nothing\"/>", "a dictionary entry naming a missing object"},
        {"<m1 name=\"Page0.Memo1\"/>", "<m1 name=\"Page0.ReportTitle1\"/>", "a text entry naming a band"},
        {"<b1 name=\"Page0.ReportTitle1\"/>", "<b1 name=\"Page0.Memo1\"/>", "a band entry naming a text"},
        {"<m1 name=\"Page0.Memo1\"/>", "<m1 name=\"Page0.Memo1\"/><m1 name=\"Page0.Memo2\"/>", "duplicate entries"},
        {"<page n=\"1\"/>", "<page n=\"-2147483648\"/>", "a logical page number out of range"},
        {"page=\"0\" top=\"0\"", "page=\"99999\" top=\"NaN\"", "an anchor on a page that is not there"},
        {"<picturecache><item stream=\"89504E470001\"/>", "<picturecache><item stream=\"XYZ\"/>", "a damaged picture"},
        {"<m1 u=", "<m1 i=\"99\" u=", "a picture index that is not in the cache"},
        {"<page0>", "<page0><page0><page0>", "pages inside pages"},
        {"Серия", "\xC0\xAF\xED\xA0\x80\xFF", "invalid UTF-8 in a text"},
        {"Серия", "&#55296;&#57343;", "lone UTF-16 surrogates in a text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        QByteArray bytes = whole;
        // Each replaced text must occur in the fixture, so every case really alters the file;
        // replace changes every occurrence, not only the first.
        ASSERT_TRUE(bytes.contains(c.from)) << c.from.toStdString();
        bytes.replace(c.from, c.to);
        // Only the absence of an escaping exception is checked; messages from refused loads or
        // pages are not compared.
        EXPECT_NO_THROW(runPreparedReport(bytes));
    }
}

} // namespace
