// Loading and saving whole reports and style files: the pinned bytes of a
// small report, round trips of a file with every band kind, option survival,
// the password, inheritance from a base report, and hostile files.
#include "core/codepage.h"
#include "report/bands.h"
#include "report/component.h"
#include "report/data_band.h"
#include "report/data_page.h"
#include "report/data_set.h"
#include "report/memo_view.h"
#include "report/report.h"
#include "report/report_page.h"
#include "report/serializer/xml_serializer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Joins the test-data folder, given at build time by VANTOR_TEST_DATA, with the reports subfolder
// and the file name.
QString fixture(const char* name)
{
    return QStringLiteral(VANTOR_TEST_DATA "/reports/") + QLatin1String(name);
}

// Gives an empty array when the file cannot be opened, so callers assert non-emptiness first to
// tell a missing fixture from a failed comparison.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes the report into an in-memory buffer, which must be opened for writing before
// SaveToStream, and returns every byte written.
QByteArray save(TfrxReport& report)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    report.SaveToStream(buffer);
    return buffer.data();
}

// Loads bytes into a report that collects its error report instead of showing it.
struct Loaded {
    // Declared before the constructor body runs, so the presenter lambda can append to shown while
    // report loads.
    TfrxReport report;
    QStringList shown;

    explicit Loaded(const QByteArray& bytes)
    {
        // The lambda captures this, so it is replaced with a no-op right after loading; left in
        // place, a later load anywhere would write into the list of a Loaded that no longer
        // exists.
        SetErrorPresenter([this](const QString&, const QString& text) { shown << text; });
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        report.LoadFromStream(buffer);
        SetErrorPresenter([](const QString&, const QString&) {});
    }
};

// The declaration with CRLF that the pinned files start with; the hostile-file cases show that a
// short declaration also loads but a file with none is rejected.
const QByteArray kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";

// The report of the pinned file: a page, a band and a two-line text object.
void buildSmall(TfrxReport& report)
{
    // Fixed dates and printer make the saved bytes match the pinned fixture byte for byte.
    report.ReportOptions().CreateDate = 45000.5;
    report.ReportOptions().LastChange = 45000.75;
    report.PrintOptions().Printer = QStringLiteral("Default");
    // Each object is created with its parent as owner and is never deleted here, so the report
    // holds the whole tree.
    auto* page = new TfrxReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    auto* band = new TfrxReportTitle(page);
    band->SetName(QStringLiteral("ReportTitle1"));
    band->SetHeight(22.67718);
    auto* memo = new TfrxMemoView(band);
    memo->SetName(QStringLiteral("Memo1"));
    memo->SetBounds(3.77953, 0, 200, 18.89765);
    // A Cyrillic line and a bracketed expression check that non-ASCII text and brackets survive
    // saving and loading.
    memo->SetMemo({QStringLiteral("Протокол"), QStringLiteral("[Date]")});
}

// A class only this test registers: a non-visual component of an older file
// that loading moves onto the data page.
class TestDialogComponent : public TfrxDialogComponent {
    VANTOR_PERSISTENT(TestDialogComponent)
public:
    using TfrxDialogComponent::TfrxDialogComponent;
};

const ClassInfo& TestDialogComponent::staticClassInfo()
{
    // One static ClassInfo built on first use: the class name, the parent's class info, and a
    // factory whose dynamic_cast gives a null owner when the owner is not a TfrxComponent.
    static const ClassInfo info(QStringLiteral("TestDialogComponent"), &TfrxDialogComponent::staticClassInfo(),
                                [](Persistent* owner) { return new TestDialogComponent(dynamic_cast<TfrxComponent*>(owner)); });
    return info;
}

} // namespace

TEST(ReportFile, SavedBytesArePinned)
{
    TfrxReport report;
    buildSmall(report);
    const QByteArray pinned = readFile(fixture("small.fr3"));
    ASSERT_FALSE(pinned.isEmpty());
    EXPECT_EQ(save(report), pinned);

    // Loading the pinned file adds a data page, so later saves are compared with each other rather
    // than with the pinned bytes.
    Loaded loaded(pinned);
    EXPECT_TRUE(loaded.report.Errors.IsEmpty()) << loaded.report.Errors.Items().join("\n").toStdString();
    auto* memo = dynamic_cast<TfrxMemoView*>(loaded.report.FindObject(QStringLiteral("Memo1")));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->Memo(), QStringList({"Протокол", "[Date]"}));
    const QByteArray saved = save(loaded.report);
    EXPECT_TRUE(saved.contains("<TfrxDataPage Name=\"Data\"")) << "loading added the data page";
    Loaded again(saved);
    EXPECT_EQ(save(again.report), saved) << "saving, loading and saving again gives the same bytes";
}

TEST(ReportFile, EveryBandKindRoundTrips)
{
    const QByteArray file = readFile(fixture("all_bands.fr3"));
    ASSERT_FALSE(file.isEmpty());
    Loaded loaded(file);
    TfrxReport& report = loaded.report;
    EXPECT_TRUE(report.Errors.IsEmpty()) << report.Errors.Items().join("\n").toStdString();

    const char* bands[] = {"TfrxReportTitle", "TfrxPageHeader", "TfrxColumnHeader", "TfrxHeader", "TfrxGroupHeader",
                           "TfrxMasterData", "TfrxDetailData", "TfrxSubdetailData", "TfrxDataBand4", "TfrxDataBand5",
                           "TfrxDataBand6", "TfrxGroupFooter", "TfrxFooter", "TfrxColumnFooter", "TfrxReportSummary",
                           "TfrxPageFooter", "TfrxOverlay", "TfrxChild"};
    // The fixture holds one report page; the data page added in front makes two, with the bands on
    // page 1.
    ASSERT_EQ(report.PagesCount(), 2);
    EXPECT_EQ(report.Pages(0)->ClassName(), QStringLiteral("TfrxDataPage"));
    const TfrxComponent* page = report.Pages(1);
    // The size check comes first so that indexing by i in the loop stays in range; the bands must
    // come back in the file's order.
    ASSERT_EQ(page->Objects().size(), qsizetype(std::size(bands)));
    for (size_t i = 0; i < std::size(bands); ++i)
        EXPECT_EQ(page->Objects()[qsizetype(i)]->ClassName(), QLatin1String(bands[i]));

    auto* memo1 = dynamic_cast<TfrxMemoView*>(report.FindObject(QStringLiteral("Memo1")));
    auto* memo2 = dynamic_cast<TfrxMemoView*>(report.FindObject(QStringLiteral("Memo2")));
    ASSERT_TRUE(memo1 && memo2);
    EXPECT_EQ(memo1->Memo(), QStringList({"Протокол поверки", "[Date]"}));
    // The fixture writes this coordinate with a comma, and it must still read as 1.5.
    EXPECT_EQ(memo1->Top(), 1.5) << "a comma as decimal separator reads";
    EXPECT_EQ(memo1->Frame().Typ, 15);
    EXPECT_EQ(memo2->Frame().Typ, ftLeft | ftTop);
    EXPECT_EQ(memo2->Frame().Width(), 2);
    // The left line keeps its own colour, although the frame as a whole has one setting.
    EXPECT_EQ(memo2->Frame().LeftLine().Color, clRed) << "a line that departs from its frame";
    EXPECT_EQ(memo2->Frame().TopLine().Width, 2);
    EXPECT_EQ(memo1->HAlign, haCenter);
    EXPECT_EQ(memo1->Style(), QStringLiteral("Title"));
    // The memo names the style Title and takes its colour from it.
    EXPECT_EQ(memo1->Color, 15790320) << "the style's colour";
    const TfrxComponent* sysMemo = report.FindObject(QStringLiteral("SysMemo1"));
    ASSERT_NE(sysMemo, nullptr);
    EXPECT_EQ(sysMemo->Font().Name(), QStringLiteral("Times New Roman")) << "the page's font flows down";
    EXPECT_EQ(memo2->Font().Name(), QStringLiteral("Courier New"));
    EXPECT_EQ(memo2->Font().Style(), fsBold | fsItalic);
    EXPECT_EQ(memo2->Highlight().Condition, QStringLiteral("Value < 0"));
    EXPECT_EQ(memo2->Highlight().Color, 65535);
    EXPECT_EQ(report.Styles().GetList(), QStringList({"Title", "Cell"}));
    EXPECT_EQ(report.Styles().Items(0)->Font().Charset(), 204);
    EXPECT_EQ(report.ReportOptions().Description, QStringList({"Test", "file"}));

    // Saving the loaded report must reproduce the fixture exactly, so every attribute read is also
    // written back in the same form.
    EXPECT_EQ(save(report), file) << "the file is in the form this system writes, so it comes back byte for byte";
}

TEST(ReportFile, DataPageIsAddedFirstWhenMissing)
{
    RegisterReportClasses();
    // The test class is registered only around the load and then unregistered, so other tests
    // never see it.
    classRegistry().Register(TestDialogComponent::staticClassInfo());
    // Neither component gives a position, so Left and Top below are what loading assigns as it
    // moves them onto the new data page.
    Loaded loaded(kDeclaration
                  + "<TfrxReport><TfrxReportPage Name=\"Page1\"><TestDialogComponent Name=\"Data\"/>"
                    "<TestDialogComponent Name=\"Second\"/></TfrxReportPage></TfrxReport>");
    classRegistry().Unregister(QStringLiteral("TestDialogComponent"));
    TfrxReport& report = loaded.report;
    ASSERT_EQ(report.PagesCount(), 2);
    const TfrxComponent* dataPage = report.Pages(0);
    EXPECT_EQ(dataPage->ClassName(), QStringLiteral("TfrxDataPage"));
    EXPECT_EQ(dataPage->Name(), QStringLiteral("DataPage1")) << "\"Data\" is taken, so the page gets a fresh name";
    ASSERT_EQ(dataPage->Objects().size(), 2) << "dialog components move onto the data page";
    EXPECT_EQ(dataPage->Objects()[0]->Left(), 60);
    EXPECT_EQ(dataPage->Objects()[1]->Left(), 124);
    EXPECT_EQ(dataPage->Objects()[1]->Top(), 20);

    // A report with no pages still gets a data page, and here the name "Data" is free.
    Loaded empty(kDeclaration + "<TfrxReport/>");
    ASSERT_EQ(empty.report.PagesCount(), 1);
    EXPECT_EQ(empty.report.Pages(0)->Name(), QStringLiteral("Data"));
}

TEST(ReportFile, DataComponentsKeepTheirPlaceOnTheDataPage)
{
    TfrxReport report;
    auto* dataPage = new TfrxDataPage(&report);
    dataPage->SetName(QStringLiteral("Data"));
    auto* rows = new TfrxUserDataSet(dataPage);
    rows->SetName(QStringLiteral("Rows"));
    rows->SetUserName(QStringLiteral("Rows"));
    rows->SetLeft(100);
    rows->SetTop(72);
    // Built on the stack with no owner, so it belongs to no report or page.
    TfrxUserDataSet loose(nullptr);
    loose.SetLeft(5);

    // The data set's Left and Top are saved as extra data, not as ordinary attributes.
    const QByteArray file = save(report);
    // "pLeft" and "pTop" as integers in the extra data of the data set.
    EXPECT_TRUE(file.contains("05704C6566740264") && file.contains("0470546F700248")) << file.toStdString();
    EXPECT_FALSE(TfrxXMLSerializer().ObjToXML(loose).contains("PropData"))
        << "a data set outside any report has no place to keep";

    // Loading reads that extra data back into the data set's position.
    Loaded loaded(file);
    const TfrxComponent* copy = loaded.report.FindObject(QStringLiteral("Rows"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Left(), 100);
    EXPECT_EQ(copy->Top(), 72);
}

TEST(ReportFile, ProgramSettingsSurviveLoading)
{
    // Values set before loading that the file then tries to override; the cases below tell which
    // ones the file may change.
    TfrxReport report;
    report.EngineOptions().TempDir = QStringLiteral("/var/program");
    report.IniFile = QStringLiteral("/etc/program.ini");
    report.PreviewOptions().Zoom = 3;
    report.ShowProgress = false;
    QBuffer buffer;
    buffer.setData(kDeclaration
                   + "<TfrxReport IniFile=\"x\" ShowProgress=\"True\" EngineOptions.DoublePass=\"True\" "
                     "EngineOptions.TempDir=\"/tmp/file\" EngineOptions.MaxMemSize=\"99\" PreviewOptions.Zoom=\"2\" "
                     "PreviewOptions.OutlineVisible=\"True\" PreviewOptions.OutlineWidth=\"200\"/>");
    buffer.open(QIODevice::ReadOnly);
    report.LoadFromStream(buffer);

    struct Case {
        bool holds;
        const char* why;
    };
    // Each condition is evaluated here, after loading, and only the array is checked in the loop.
    const Case cases[] = {
        {report.EngineOptions().DoublePass, "DoublePass belongs to the report"},
        {report.EngineOptions().TempDir == QLatin1String("/var/program"), "TempDir is the program's"},
        {report.EngineOptions().MaxMemSize == 10, "so is MaxMemSize"},
        {report.PreviewOptions().Zoom == 3, "the zoom is the program's"},
        {report.PreviewOptions().OutlineVisible && report.PreviewOptions().OutlineWidth == 200,
         "the outline settings belong to the report"},
        {report.IniFile == QLatin1String("/etc/program.ini"), "IniFile is the program's"},
        {!report.ShowProgress, "ShowProgress is the program's"},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE names the failing case, since all cases share one EXPECT_TRUE.
        SCOPED_TRACE(c.why);
        EXPECT_TRUE(c.holds);
    }
}

TEST(ReportFile, TheReportsOwnPictureTravelsWithTheFile)
{
    // A 3 by 2 image encoded as PNG in memory, so its size can be checked after the round trip.
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray png;
    QBuffer pngBuffer(&png);
    pngBuffer.open(QIODevice::WriteOnly);
    image.save(&pngBuffer, "PNG");

    TfrxReport report;
    buildSmall(report);
    report.ReportOptions().Picture().LoadFromData(png);
    const QByteArray file = save(report);
    // The picture is written as attributes under ReportOptions.Picture, inside the report file
    // itself.
    EXPECT_TRUE(file.contains("ReportOptions.Picture.")) << file.toStdString();

    Loaded loaded(file);
    // Reading the picture must not put anything in front of the user.
    EXPECT_TRUE(loaded.shown.isEmpty()) << loaded.shown.join("\n").toStdString();
    EXPECT_EQ(loaded.report.ReportOptions().Picture().Width(), 3);
    EXPECT_EQ(loaded.report.ReportOptions().Picture().Height(), 2);
    // Clear must drop the picture as well as the pages.
    loaded.report.Clear();
    EXPECT_TRUE(loaded.report.ReportOptions().Picture().IsEmpty()) << "clearing the report forgets it";
}

TEST(ReportFile, PasswordIsScrambledAndAskedForOnce)
{
    TfrxReport report;
    buildSmall(report);
    report.ReportOptions().Password = QStringLiteral("Secret7");
    const QByteArray file = save(report);
    EXPECT_TRUE(file.contains("ReportOptions.Password=\"I[Yh[j-\"")) << "every byte lowered by 10";
    EXPECT_EQ(report.ReportOptions().Password, QStringLiteral("Secret7")) << "the clear text is back after saving";

    {
        // An empty prompt gives no password at all, so loading must fail.
        SetPasswordPrompt({});
        Loaded refused(file);
        EXPECT_TRUE(refused.report.Errors.Contains(QStringLiteral("Invalid password")));
        // A refused password leaves nothing of the file in the report, and the error is shown
        // once.
        EXPECT_EQ(refused.report.FindObject(QStringLiteral("Memo1")), nullptr) << "nothing of the file stays";
        EXPECT_EQ(refused.shown.size(), 1);
    }

    int asked = 0;
    // Counts how often loading asks for the password; it answers correctly each time.
    SetPasswordPrompt([&asked]() -> std::optional<QString> {
        ++asked;
        return QStringLiteral("Secret7");
    });
    TfrxReport reader;
    // The same file is loaded twice into one report; the second load must reuse the password typed
    // for the first.
    for (int i = 0; i < 2; ++i) {
        QBuffer buffer;
        buffer.setData(file);
        buffer.open(QIODevice::ReadOnly);
        reader.LoadFromStream(buffer);
    }
    // The prompt is reset before asked goes out of scope; the lambda holds a reference to it.
    SetPasswordPrompt({});
    EXPECT_EQ(asked, 1) << "a password typed once is not asked for again";
    EXPECT_EQ(reader.ReportOptions().Password, QStringLiteral("Secret7"));
    EXPECT_NE(reader.FindObject(QStringLiteral("Memo1")), nullptr);

    // The answer differs from the saved password only in the case of its first letter.
    SetPasswordPrompt([]() -> std::optional<QString> { return QStringLiteral("secret7"); });
    Loaded wrong(file);
    SetPasswordPrompt({});
    EXPECT_TRUE(wrong.report.Errors.Contains(QStringLiteral("Invalid password"))) << "the comparison keeps letter case";
}

TEST(ReportFile, ErrorsAreReportedTogetherAfterLoading)
{
    // Two faults in one file: an unreadable number and an unknown class.
    Loaded loaded(kDeclaration
                  + "<TfrxReport><TfrxReportPage Name=\"Page1\" LeftMargin=\"wide\"><TfrxGizmo/></TfrxReportPage>"
                    "</TfrxReport>");
    // Both errors come to the user as one message: a heading line, then each error in the order
    // met, joined by CRLF.
    ASSERT_EQ(loaded.shown.size(), 1);
    EXPECT_EQ(loaded.shown[0], QStringLiteral("Были обнаружены следующие ошибки:\r\n'wide' is not a valid floating point "
                                              "value\r\nНе удалось найти класс TfrxGizmo"));
    EXPECT_NE(loaded.report.FindObject(QStringLiteral("Page1")), nullptr) << "the rest of the file loads";
}

TEST(ReportFile, HostileFilesGiveErrorsNotCrashes)
{
    const QByteArray page = "<TfrxReportPage Name=\"Page1\"/>";
    // 100 000 opening tags with no end tags, a file nested far too deep and never closed.
    QByteArray deep = kDeclaration + "<TfrxReport>";
    for (int i = 0; i < 100000; ++i)
        deep += "<TfrxReportTitle>";
    // 4000 nested children that are properly closed; the file is valid and must load in full.
    QByteArray deepComponents = kDeclaration + "<TfrxReport><TfrxReportPage Name=\"Page1\">";
    for (int i = 0; i < 4000; ++i)
        deepComponents += "<TfrxChild>";
    for (int i = 0; i < 4000; ++i)
        deepComponents += "</TfrxChild>";
    deepComponents += "</TfrxReportPage></TfrxReport>";
    struct Case {
        QByteArray bytes;
        // Errors are compared by prefix, so each case names only the start of its first message.
        QString error; // empty: loads without an error
        bool pageLoads;
        const char* why;
    };
    const Case cases[] = {
        {kDeclaration + "<TfrxReport>" + page, QStringLiteral("Invalid file format"), false,
         "a truncated file is an error, not a complete report"},
        {kDeclaration + "<TfrxReport><TfrxReportPage Name=\"Pa", QStringLiteral("Invalid file format"), false,
         "cut inside an attribute"},
        {kDeclaration + "<TfrxReport>" + page + "</TfrxReport>\r\n<!-- saved by hand -->\r\n", QString(), true,
         "a comment after the report's end tag"},
        {kDeclaration + "<TfrxReport>" + page + "</TfrxReport>\x1A", QString(), true,
         "an end-of-file byte after the end tag"},
        {kDeclaration + "<TfrxReport>" + page + "<!-- </TfrxReport> -->", QStringLiteral("Invalid file format"), false,
         "a file cut short after a comment"},
        {QByteArray(), QStringLiteral("Invalid file format"), false, "an empty file"},
        {kDeclaration + "<html>" + page + "</html>", QStringLiteral("Invalid file format"), false,
         "a root element that is not a report"},
        {deep, QStringLiteral("Invalid file format"), false, "100 000 levels of nesting"},
        {deepComponents, QString(), true, "4000 levels of components load and go without exhausting the stack"},
        {kDeclaration + "<TfrxReport>" + page + "<TfrxReportPage Name=\"P2\" LeftMargin=\"1e\"/></TfrxReport>",
         QStringLiteral("'1e' is not a valid floating point value"), true, "a bad number"},
        {kDeclaration + "<TfrxReport ScriptText.Text=\"\xC0\xFF\xFE\">" + page + "</TfrxReport>", QString(), true,
         "invalid UTF-8"},
        {kDeclaration + "<TfrxReport ReportOptions.Author=\"&#1040;&#99999999999;\">" + page + "</TfrxReport>",
         QStringLiteral("'99999999999' is not a valid integer value"), true, "character references above 255"},
        {"<?xml version=\"1.0\"?><TfrxReport>" + page + "</TfrxReport>", QString(), true, "a short declaration"},
        {"<TfrxReport>" + page + "</TfrxReport>", QStringLiteral("Invalid file format"), false, "no declaration at all"},
        {kDeclaration + "<TfrxReport PropData=\"05537479\">" + page + "</TfrxReport>", QString(), true,
         "damaged PropData"},
        {kDeclaration + "<TfrxReport ParentReport=\"/nonexistent/base.fr3\">" + page + "</TfrxReport>",
         QStringLiteral("Cannot open file \"/nonexistent/base.fr3\". No such file"), true, "a missing base report"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Loaded loaded(c.bytes);
        // An empty expected error means the report's error list must stay empty.
        if (c.error.isEmpty())
            EXPECT_TRUE(loaded.report.Errors.IsEmpty()) << loaded.report.Errors.Items().join("\n").toStdString();
        else
            EXPECT_TRUE(loaded.report.Errors.Items().join("\n").startsWith(c.error))
                << loaded.report.Errors.Items().join("\n").toStdString();
        EXPECT_EQ(loaded.report.FindObject(QStringLiteral("Page1")) != nullptr, c.pageLoads);
        // Whatever was read, even from a rejected file, must be writable again.
        EXPECT_NO_THROW(save(loaded.report)) << "whatever was read can be written";
    }
}

TEST(ReportFile, ReadingStopsAtAnUnreasonableNumberOfObjects)
{
    QByteArray many = kDeclaration + "<TfrxReport><TfrxReportPage Name=\"Page1\">";
    // The loop runs from 0 to 50000 inclusive, so 50 001 memos M0 to M50000, one more than the
    // limit.
    for (int i = 0; i <= 50000; ++i)
        many += "<TfrxMemoView Name=\"M" + QByteArray::number(i) + "\"/>";
    many += "</TfrxReportPage></TfrxReport>";
    Loaded loaded(many);
    EXPECT_TRUE(loaded.report.Errors.Contains(QStringLiteral("The file holds more than 50000 objects; the rest was not read")));
    // Objects read before the limit is reached stay in the report; the last memo, M50000, is
    // dropped.
    EXPECT_NE(loaded.report.FindObject(QStringLiteral("M49998")), nullptr) << "what came before the limit stays";
    EXPECT_EQ(loaded.report.FindObject(QStringLiteral("M50000")), nullptr);
}

TEST(ReportFile, HugeAttributeLoads)
{
    // 100 MiB, 104 857 600 bytes, in one attribute value; it must load whole, with no error and no
    // shortening.
    const QByteArray author(100 * 1024 * 1024, 'a');
    Loaded loaded(kDeclaration + "<TfrxReport ReportOptions.Author=\"" + author + "\"/>");
    EXPECT_TRUE(loaded.report.Errors.IsEmpty());
    EXPECT_EQ(loaded.report.ReportOptions().Author.size(), author.size());
}

TEST(ReportFile, SavingReplacesTheFileWholeOrNotAtAll)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.fr3"));
    TfrxReport report;
    buildSmall(report);
    // SaveToFile writes the same bytes as SaveToStream, which the fixture pins.
    report.SaveToFile(path);
    EXPECT_EQ(readFile(path), readFile(fixture("small.fr3")));
    // The folder must hold only the target file afterwards.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"r.fr3"})) << "no temporary file is left behind";

    const QString missing = dir.filePath(QStringLiteral("no/such/folder/r.fr3"));
    // A folder that does not exist must make SaveToFile throw, and the message must name the path
    // in native form.
    try {
        report.SaveToFile(missing);
        ADD_FAILURE() << "saving into a missing folder succeeded";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(missing))) << e.message().toStdString();
    }

    TfrxReport loaded;
    // A successful load returns true and records the path in FileName.
    EXPECT_TRUE(loaded.LoadFromFile(path));
    EXPECT_EQ(loaded.FileName, path);
    // A missing file returns false and leaves the report cleared.
    EXPECT_FALSE(loaded.LoadFromFile(dir.filePath(QStringLiteral("absent.fr3"))));
    EXPECT_EQ(loaded.PagesCount(), 0) << "a missing file leaves a cleared report";
    // With the second argument true, the same missing file throws instead of returning false.
    EXPECT_THROW(loaded.LoadFromFile(dir.filePath(QStringLiteral("absent.fr3")), true), Exception);
}

TEST(ReportFile, DerivedReportTakesItsBaseAndSavesOnlyDifferences)
{
    QTemporaryDir dir;
    // Both fixtures are copied side by side into one temporary folder before the derived one is
    // loaded.
    QFile::copy(fixture("base.fr3"), dir.filePath(QStringLiteral("base.fr3")));
    QFile::copy(fixture("derived.fr3"), dir.filePath(QStringLiteral("derived.fr3")));
    TfrxReport report;
    // Silent mode is set before loading so that nothing is shown to the user; problems go to
    // Errors, which is checked below.
    report.EngineOptions().NewSilentMode = simSilent;
    ASSERT_TRUE(report.LoadFromFile(dir.filePath(QStringLiteral("derived.fr3"))));
    EXPECT_TRUE(report.Errors.IsEmpty()) << report.Errors.Items().join("\n").toStdString();
    EXPECT_EQ(report.FileName, dir.filePath(QStringLiteral("derived.fr3")));

    auto* title = dynamic_cast<TfrxMemoView*>(report.FindObject(QStringLiteral("Title")));
    auto* footer = dynamic_cast<TfrxMemoView*>(report.FindObject(QStringLiteral("Footer")));
    auto* added = dynamic_cast<TfrxMemoView*>(report.FindObject(QStringLiteral("Added")));
    ASSERT_TRUE(title && footer && added);
    EXPECT_EQ(title->Memo(), QStringList({"Derived title"})) << "the derived file changes an inherited object";
    EXPECT_EQ(footer->Memo(), QStringList({"Base footer"})) << "and leaves the others as the base has them";
    // Objects that come from the base report are marked as ancestors; objects added by the derived
    // file are not.
    EXPECT_TRUE(title->IsAncestor());
    EXPECT_FALSE(added->IsAncestor());
    EXPECT_THROW(title->SetName(QStringLiteral("Renamed")), Exception) << "inherited objects keep their names";

    const QByteArray saved = save(report);
    // Saving writes only what the derived file changes or adds, so the result equals the derived
    // fixture.
    EXPECT_EQ(saved, readFile(fixture("derived.fr3"))) << "only the differences are written again";

    // Clearing the parent report detaches the report from its base, and inherited objects stop
    // being ancestors.
    report.SetParentReport(QString());
    EXPECT_FALSE(title->IsAncestor());
}

TEST(ReportFile, BaseReportFromTheProgramAndSelfReference)
{
    TfrxReport base;
    buildSmall(base);
    const QByteArray baseFile = save(base);
    TfrxReport report;
    QStringList asked;
    // Called with the report to fill and the name of its base report; here it loads the small
    // report's bytes into the given report.
    report.OnLoadTemplate = [&](TfrxReport* r, const QString& name) {
        asked << name;
        QBuffer buffer;
        buffer.setData(baseFile);
        buffer.open(QIODevice::ReadOnly);
        r->LoadFromStream(buffer);
    };
    // Setting the parent report asks the callback exactly once with the given name and takes its
    // objects.
    report.SetParentReport(QStringLiteral("builtin"));
    EXPECT_EQ(asked, QStringList({"builtin"}));
    EXPECT_NE(report.FindObject(QStringLiteral("Memo1")), nullptr);
    EXPECT_EQ(report.ParentReport, QStringLiteral("builtin"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("self.fr3"));
    QFile self(path);
    ASSERT_TRUE(self.open(QIODevice::WriteOnly));
    // A file that names itself as its base report.
    self.write(kDeclaration + "<TfrxReport ParentReport=\"self.fr3\"/>");
    self.close();
    TfrxReport looped;
    looped.EngineOptions().NewSilentMode = simSilent;
    looped.LoadFromFile(path);
    // The loop is caught and reported as an error instead of loading the file again and again.
    EXPECT_TRUE(looped.Errors.Items().join("\n").contains(QStringLiteral("refers back to itself")))
        << looped.Errors.Items().join("\n").toStdString();
}

TEST(ReportFile, AssignCopiesThroughTheFileForm)
{
    TfrxReport report;
    buildSmall(report);
    auto* memo = dynamic_cast<TfrxMemoView*>(report.FindObject(QStringLiteral("Memo1")));
    auto* page = report.Pages(0);
    TfrxMemoView copy(nullptr);
    // Assign copies the memo's text and size but leaves the copy's name empty.
    copy.Assign(*memo);
    EXPECT_EQ(copy.Memo(), memo->Memo());
    EXPECT_EQ(copy.Width(), 200);
    EXPECT_TRUE(copy.Name().isEmpty()) << "the copy keeps its own name";

    TfrxReport other;
    auto* otherPage = new TfrxReportPage(&other);
    // AssignAll copies the page with its whole tree: one band holding one memo.
    otherPage->AssignAll(*page);
    ASSERT_EQ(otherPage->Objects().size(), 1);
    EXPECT_EQ(otherPage->Objects()[0]->Objects().size(), 1) << "AssignAll copies the children too";
}

TEST(StyleFile, SavesLoadsAndApplies)
{
    TfrxReport report;
    buildSmall(report);
    auto* memo = dynamic_cast<TfrxMemoView*>(report.FindObject(QStringLiteral("Memo1")));
    TfrxStyleItem* head = report.Styles().Add();
    head->SetName(QStringLiteral("Шапка"));
    head->Color = clRed;
    report.Styles().Name = QStringLiteral("Protocol");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    report.Styles().SaveToStream(buffer);
    const QByteArray file = buffer.data();
    // The style's name is written in the ANSI code page, and clRed is written as Color="255".
    EXPECT_TRUE(file.startsWith(kDeclaration + "<style Name=\"Protocol\">\r\n  <item Name=\""
                                + FromUnicode(QStringLiteral("Шапка"), AnsiCodePage) + "\" Color=\"255\""))
        << file.constData();

    // Setting a style copies its colour into the memo at once.
    memo->SetStyle(QStringLiteral("Шапка"));
    EXPECT_EQ(memo->Color, clRed);
    report.Styles().Clear();
    head = report.Styles().Add();
    head->SetName(QStringLiteral("Другой"));
    // Apply clears the style of any object whose style no longer exists.
    report.Styles().Apply();
    EXPECT_TRUE(memo->Style().isEmpty()) << "a style that is gone is forgotten";

    memo->SetStyle(QStringLiteral("шапка"));
    // The buffer still holds the saved style file; it is reopened for reading without losing its
    // data.
    buffer.close();
    buffer.open(QIODevice::ReadOnly);
    report.Styles().LoadFromStream(buffer);
    EXPECT_EQ(report.Styles().Name, QStringLiteral("Protocol"));
    EXPECT_EQ(report.Styles().GetList(), QStringList({"Шапка"}));
    // The memo keeps its style name in lower case, since it matches the loaded style without
    // regard to case.
    EXPECT_EQ(memo->Style(), QStringLiteral("шапка")) << "names match without regard to case";

    // A report file that names the style for an object that has no colour
    // of its own: the object takes the style's as it is read.
    memo->Color = clNone;
    const Loaded loaded(save(report));
    auto* read = dynamic_cast<TfrxMemoView*>(loaded.report.FindObject(QStringLiteral("Memo1")));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Style(), QStringLiteral("шапка"));
    EXPECT_EQ(read->Color, clRed) << "the style's colour";

    QBuffer other;
    // The root element "styles" is not the one the style file uses, so nothing is read.
    other.setData(kDeclaration + "<styles Name=\"X\"><item Name=\"A\"/></styles>");
    other.open(QIODevice::ReadOnly);
    report.Styles().LoadFromStream(other);
    EXPECT_EQ(report.Styles().Count(), 0) << "another root gives an empty collection";
}
