// Printing through a real print server on loopback into queues that keep
// what they receive, checked with the PDF tools: pages, copies and order,
// sheet sizes of the print modes, raw bytes, refusals, and no server at all.
#include "cups_server.h"
#include "print_fixture.h"

#include "core/exception.h"
#include "preview/progress.h"
#include "printing/print_dialog.h"
#include "printing/print_job.h"
#include "printing/print_report.h"
#include "printing/printer.h"
#include "printing/printers.h"
#include "printing/printing_services.h"
#include "report/variables.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writes the bytes to a temporary file. qpdf counts the pages and pdftotext extracts each page on
// its own, from -f i to -l i. simplified() collapses whitespace, so a blank page yields "". If
// qpdf gives no number, toInt returns 0 and the list is empty.
QStringList pdfPageTexts(const QByteArray& pdf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("job.pdf"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(pdf);
    file.close();
    const int count = runProgram(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), path}).trimmed().toInt();
    QStringList texts;
    for (int i = 1; i <= count; ++i)
        texts.append(QString::fromUtf8(runProgram(QStringLiteral("pdftotext"),
                                                  {QStringLiteral("-f"), QString::number(i), QStringLiteral("-l"),
                                                   QString::number(i), path, QStringLiteral("-")}))
                         .simplified());
    return texts;
}

// "595.276 x 841.89 pts (A4)" of the first page, as whole points.
QString pdfPageSize(const QByteArray& pdf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("job.pdf"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(pdf);
    file.close();
    // pdfinfo prints, for example, "Page size: 595.276 x 841.89 pts (A4)". After simplifying and
    // splitting on spaces, parts[2] is 595.276 and parts[4] is 841.89, which gives "595x842".
    // Without such a line the result is empty.
    const QString info = QString::fromUtf8(runProgram(QStringLiteral("pdfinfo"), {path}));
    for (const QString& line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Page size:"))) {
            const QStringList parts = line.simplified().split(QLatin1Char(' '));
            return QStringLiteral("%1x%2").arg(qRound(parts[2].toDouble())).arg(qRound(parts[4].toDouble()));
        }
    return {};
}

// Expected page texts, such as {1, 3} giving "Страница 1" and "Страница 3".
QStringList pageTexts(std::initializer_list<int> numbers)
{
    QStringList result;
    for (int n : numbers)
        result.append(QStringLiteral("Страница %1").arg(n));
    return result;
}

// One print server serves the whole suite. The printer list is reloaded once the server runs and
// again after it is deleted, so the list follows the queues that exist at each point. SetUp fails
// each test, with the server's own problem text, when the server did not start.
class CupsPrint : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server_ = new CupsServer;
        if (server_->Running())
            PrinterList().Reload();
    }
    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
        PrinterList().Reload();
    }
    void SetUp() override
    {
        ASSERT_TRUE(server_->Running()) << server_->Problem().toStdString();
    }

    // Prints through the report's print service on a queue; the error text when it failed.
    static QString print(PrintFixture& f, const QString& queue)
    {
        f.report.PrintOptions().Printer = queue;
        try {
            // The result has three forms: an empty string for success, "false" when Print returns
            // false (cancelled), and the exception text when Print throws.
            return f.report.Print() ? QString() : QStringLiteral("false");
        } catch (const Exception& e) {
            return e.message();
        }
    }

    static CupsServer* server_;
};

CupsServer* CupsPrint::server_ = nullptr;

TEST_F(CupsPrint, ListsTheServersQueues)
{
    TfrxPrinters& list = PrinterList();
    EXPECT_TRUE(list.HasPhysicalPrinters());
    // The server's three queues come back in name order, and "keep" is the default.
    EXPECT_EQ(list.Printers(), (QStringList{QStringLiteral("keep"), QStringLiteral("raw"), QStringLiteral("trays")}));
    EXPECT_EQ(list.DefaultPrinterName(), QStringLiteral("keep"));
    EXPECT_EQ(list.IndexOfPrinter(QStringLiteral("KEEP")), 0) << "names match without letter case";
    ASSERT_NE(list.CurrentPrinter(), nullptr);
    EXPECT_TRUE(list.CurrentPrinter()->Initialized());
    const TfrxCustomPrinter& p = *list.CurrentPrinter();
    // Paper entry 0 is always the custom size, number 256. Bin entry 0 is number 7, the automatic
    // source.
    EXPECT_EQ(p.Papers().Name(0), QStringLiteral("Пользовательский"));
    EXPECT_EQ(p.Papers().Number(0), 256);
    // Paper 9 (A4) is somewhere after the custom entry.
    EXPECT_GT(p.PaperIndex(9), 0);
    EXPECT_EQ(p.Bins().Number(0), 7);
    EXPECT_GT(p.DPI().x(), 0);
}

TEST_F(CupsPrint, ReadsTheDevicesSourcesPapersAndMargins)
{
    TfrxPrinters& list = PrinterList();
    TfrxCustomPrinter* p = list.PrinterAt(list.IndexOfPrinter(QStringLiteral("trays")));
    ASSERT_NE(p, nullptr);
    // InitPrinter must run before Bins, Papers and margins are read.
    p->InitPrinter();
    ASSERT_TRUE(p->Initialized());
    QList<int> bins, papers;
    for (const auto& bin : p->Bins().Entries())
        bins << bin.number;
    for (const auto& paper : p->Papers().Entries())
        papers << paper.number;
    EXPECT_EQ(bins, (QList<int>{7, 1, 4})) << "automatic first, then the upper tray and manual feed";
    // Only the entries after the custom one are sorted. The custom entry stays first, and the
    // table's order of A4 and A5 does not matter.
    std::sort(papers.begin() + 1, papers.end());
    EXPECT_EQ(papers, (QList<int>{256, 9, 11})) << "custom first, then A4 and A5";
    EXPECT_EQ(p->DefaultPaper(), 9);
    EXPECT_EQ(p->DefaultDuplex(), int(ddSimplex));
    // Paper 11 is A5, 148 × 210 mm; landscape swaps it to 210 wide and 148 high.
    p->SetPaperView(11, 0, 0, poLandscape);
    EXPECT_DOUBLE_EQ(p->PaperWidth(), 210);
    EXPECT_DOUBLE_EQ(p->PaperHeight(), 148);
    // 4.23 mm is about 12 points, taken from the device's unprintable area.
    EXPECT_NEAR(p->LeftMargin(), 4.23, 0.01);
    EXPECT_NEAR(p->BottomMargin(), 4.23, 0.01);
}

TEST_F(CupsPrint, PaperSourceChangeSplitsTheJob)
{
    // The first page from the manual feed, the rest from the upper tray: the
    // queue takes one source per job, so there are two.
    PrintFixture f(0);
    f.AddDesignPage(dmNone);
    // Bin applies to the first page and BinOtherPages to the rest. The pages are built only after
    // both are set.
    f.page->Bin = 4;
    f.page->BinOtherPages = 1;
    f.report.PreviewPages()->Clear();
    f.report.PreviewPages()->Initialize();
    f.report.PreviewPages()->AddSourcePage(f.page);
    for (int i = 1; i <= 3; ++i)
        f.AddPage(QStringLiteral("Страница %1").arg(i));
    ASSERT_EQ(print(f, QStringLiteral("trays")), QString());
    // Jobs come out in the order they were sent: manual feed (bin 4) for page 1, then the upper
    // tray (bin 1) for pages 2 and 3.
    const auto first = server_->NextJob(QStringLiteral("trays"));
    const auto second = server_->NextJob(QStringLiteral("trays"));
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(pdfPageTexts(first->data), pageTexts({1}));
    EXPECT_TRUE(first->options.contains(QStringLiteral("media-source=manual"))) << first->options.toStdString();
    EXPECT_EQ(pdfPageTexts(second->data), pageTexts({2, 3}));
    EXPECT_TRUE(second->options.contains(QStringLiteral("media-source=top"))) << second->options.toStdString();
}

TEST_F(CupsPrint, PropertiesChoicesHoldForOneJob)
{
    const struct {
        // −1 means nothing was chosen in the properties dialog.
        int bin, duplex; // the printer's Bin and Duplex, as the properties dialog leaves them
        int jobDuplex;   // the print options' duplex mode
        const char* present;
        const char* absent;
        const char* why;
    } cases[] = {
        {4, -1, 0, "media-source=manual", nullptr, "the automatic source is the one chosen in the properties"},
        {-1, -1, 0, nullptr, "media-source",
         "none chosen: the device's own default (automatic), so no source is asked for"},
        {-1, ddVertical, 3, "sides=two-sided-long-edge", nullptr, "duplex chosen there overrides the job's simplex"},
    };
    TfrxCustomPrinter* trays = PrinterList().PrinterAt(PrinterList().IndexOfPrinter(QStringLiteral("trays")));
    ASSERT_NE(trays, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        PrintFixture f(2); // Bin and BinOtherPages automatic (7)
        f.report.PrintOptions().Duplex = c.jobDuplex;
        // InitPrinter runs first and the properties values are set after it, so each case starts
        // from the values it sets.
        trays->InitPrinter();
        trays->Bin = c.bin;
        trays->Duplex = c.duplex;
        ASSERT_EQ(print(f, QStringLiteral("trays")), QString());
        const auto job = server_->NextJob(QStringLiteral("trays"));
        ASSERT_TRUE(job);
        EXPECT_EQ(pdfPageTexts(job->data), pageTexts({1, 2}));
        if (c.present)
            EXPECT_TRUE(job->options.contains(QString::fromLatin1(c.present))) << job->options.toStdString();
        if (c.absent)
            EXPECT_FALSE(job->options.contains(QString::fromLatin1(c.absent))) << job->options.toStdString();
        // After a job, both Bin and Duplex are −1 again, whatever the case set.
        EXPECT_EQ(trays->Bin, -1) << "the choices hold for one job";
        EXPECT_EQ(trays->Duplex, -1);
    }
}

TEST_F(CupsPrint, MarginsDoNotMoveThePage)
{
    // A device with unprintable margins gets the page at the same place on
    // the paper as one without: the origin is the paper's corner once only.
    const auto wordBox = [](const QByteArray& pdf) {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("job.pdf")));
        file.open(QIODevice::WriteOnly);
        file.write(pdf);
        file.close();
        const QString bbox = QString::fromUtf8(
            runProgram(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file.fileName(), QStringLiteral("-")}));
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"")).match(bbox);
        return m.hasMatch() ? QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QPointF(-1, -1);
    };
    QPointF at[2];
    const QString queues[] = {QStringLiteral("keep"), QStringLiteral("trays")};
    for (int i = 0; i < 2; ++i) {
        PrintFixture f(1);
        ASSERT_EQ(print(f, queues[i]), QString());
        const auto job = server_->NextJob(queues[i]);
        ASSERT_TRUE(job);
        at[i] = wordBox(job->data);
    }
    ASSERT_GT(at[0].x(), 0);
    // "keep" has no unprintable margins and "trays" has some. Both words must land within half a
    // point of each other.
    EXPECT_NEAR(at[1].x(), at[0].x(), 0.5);
    EXPECT_NEAR(at[1].y(), at[0].y(), 0.5);
}

TEST_F(CupsPrint, PagesCopiesAndOrderReachTheQueue)
{
    struct Case {
        QString range;
        int copies;
        bool collate;
        bool reverse;
        QStringList pages;
        int deviceCopies;
        const char* why;
    };
    const Case cases[] = {
        {"1,3,5-", 2, true, false, pageTexts({1, 3, 5, 1, 3, 5}), 1, "two collated copies of a list"},
        {"", 1, true, true, pageTexts({5, 4, 3, 2, 1}), 1, "reverse order"},
        {"2-3", 3, false, false, pageTexts({2, 3}), 3, "uncollated copies are asked of the server"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        PrintFixture f(5);
        f.report.ReportOptions().Name = QStringLiteral("Протокол");
        TfrxPrintOptions& o = f.report.PrintOptions();
        o.PageNumbers = c.range;
        o.Copies = c.copies;
        o.Collate = c.collate;
        o.Reverse = c.reverse;
        ASSERT_EQ(print(f, QStringLiteral("keep")), QString());
        const auto job = server_->NextJob(QStringLiteral("keep"));
        ASSERT_TRUE(job);
        EXPECT_EQ(job->type, QStringLiteral("application/pdf"));
        EXPECT_EQ(job->title, QStringLiteral("Протокол"));
        EXPECT_EQ(job->copies, c.deviceCopies);
        EXPECT_EQ(pdfPageTexts(job->data), c.pages);
        // The range is reported back unchanged after the job.
        EXPECT_EQ(o.PageNumbers, c.range) << "the options are the report's again after printing";
    }
}

TEST_F(CupsPrint, SheetSizeOfEachPrintMode)
{
    struct Case {
        TfrxPrintMode mode;
        int paper;
        int pages;
        QString size;
        int sheets;
        const char* why;
        // Cases that leave this field out print on paper 9 (A4).
        int sheet = 9; // PrintOnSheet
    };
    // Sizes are in whole points: A5 upright is 420 × 595, A4 upright 595 × 842 and A4 turned 842 ×
    // 595. Joining four A5 pages two to a sheet gives two sheets. Splitting one A3 page gives two
    // sheets.
    const Case cases[] = {
        {pmDefault, 11, 2, "420x595", 2, "A5 pages as they are"},
        {pmJoin, 11, 4, "842x595", 2, "A5 pages joined two to a turned A4 sheet"},
        {pmScale, 11, 1, "595x842", 1, "an A5 page scaled onto A4"},
        {pmSplit, 8, 1, "842x595", 2, "an A3 page split onto two turned A4 sheets"},
        {pmJoin, 11, 4, "842x595", 2, "the printer's own paper (A4) turned as well", 256},
        {pmSplit, 8, 1, "842x595", 2, "the printer's own paper turned for the tiles", 256},
        {pmJoin, 11, 4, "842x595", 2, "a sheet never chosen (0) is the printer's own paper too", 0},
    };
    TfrxCustomPrinter* keep = PrinterList().PrinterAt(PrinterList().IndexOfPrinter(QStringLiteral("keep")));
    ASSERT_NE(keep, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The printer's own paper is what it was left with: A4 upright here.
        keep->SetPaperView(9, 0, 0, poPortrait);
        PrintFixture f(c.pages, c.paper);
        f.report.PrintOptions().PrintMode = c.mode;
        f.report.PrintOptions().PrintOnSheet = c.sheet;
        ASSERT_EQ(print(f, QStringLiteral("keep")), QString());
        const auto job = server_->NextJob(QStringLiteral("keep"));
        ASSERT_TRUE(job);
        EXPECT_EQ(pdfPageSize(job->data), c.size);
        EXPECT_EQ(pdfPageTexts(job->data).size(), c.sheets);
    }
}

TEST_F(CupsPrint, EachPageKeepsItsOwnPaper)
{
    PrintFixture f(1);
    // Page 2 is A5 turned, 210 × 148 mm, which is 595 × 420 points.
    f.AddDesignPage(dmNone, 11, poLandscape);
    f.AddPage(QStringLiteral("Страница 2"));
    // A paper number outside the table, as a report file keeps it with its
    // size (105 × 148 mm): printed at that size, not on the A5 before it.
    f.AddDesignPage(dmNone, 70, poPortrait, QSizeF(105, 148));
    f.AddPage(QStringLiteral("Страница 3"));
    ASSERT_EQ(print(f, QStringLiteral("keep")), QString());
    const auto job = server_->NextJob(QStringLiteral("keep"));
    ASSERT_TRUE(job);
    EXPECT_EQ(pdfPageTexts(job->data), pageTexts({1, 2, 3})) << "one job: the queue options stay the same";
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("job.pdf")));
    file.open(QIODevice::WriteOnly);
    file.write(job->data);
    file.close();
    const QString info = QString::fromUtf8(runProgram(
        QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("3"), file.fileName()}));
    // Page 1 uses the default A4, 595 × 842. Page 3 is 105 × 148 mm, which is 297.6 × 419.5
    // points. Each pattern accepts either rounding of the size.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page +1 size: +595(\\.\\d+)? x 84[12](\\.\\d+)? ")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page +2 size: +595(\\.\\d+)? x (419\\.\\d+|420) ")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page +3 size: +29[78](\\.\\d+)? x (419\\.\\d+|420) ")))) << info.toStdString();
}

TEST_F(CupsPrint, DuplexChangeSplitsTheJob)
{
    // The queue takes sides per job: pages that need other sides go as a job of their own.
    PrintFixture f(1);
    // Page 1 stays one-sided, and the new design page asks for vertical duplex. The change of
    // sides splits the print into a second job.
    f.AddDesignPage(dmVertical);
    f.AddPage(QStringLiteral("Страница 2"));
    ASSERT_EQ(print(f, QStringLiteral("keep")), QString());
    const auto first = server_->NextJob(QStringLiteral("keep"));
    const auto second = server_->NextJob(QStringLiteral("keep"));
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(pdfPageTexts(first->data), pageTexts({1}));
    EXPECT_FALSE(first->options.contains(QStringLiteral("sides=two-sided")));
    // An odd page count on duplex sheets ends with an empty back.
    EXPECT_EQ(pdfPageTexts(second->data), (QStringList{QStringLiteral("Страница 2"), QString()}));
    EXPECT_TRUE(second->options.contains(QStringLiteral("sides=two-sided-long-edge"))) << second->options.toStdString();
}

TEST_F(CupsPrint, SimplexIsAskedForByName)
{
    PrintFixture f(1);
    // Duplex 3 is the simplex setting, and it is sent to the queue as sides=one-sided rather than
    // left out.
    f.report.PrintOptions().Duplex = 3;
    ASSERT_EQ(print(f, QStringLiteral("keep")), QString());
    const auto job = server_->NextJob(QStringLiteral("keep"));
    ASSERT_TRUE(job);
    EXPECT_TRUE(job->options.contains(QStringLiteral("sides=one-sided"))) << job->options.toStdString();
}

TEST_F(CupsPrint, RawBytesArriveUntouched)
{
    QByteArray bytes;
    // 70000 bytes of the repeating pattern i·7 mod 256, which covers every byte value including 0.
    // The control bytes are added after it.
    for (int i = 0; i < 70000; ++i)
        bytes.append(char(i * 7 % 256));
    bytes.append("\x1b@\r\n\f", 5);
    TfrxPrinters& list = PrinterList();
    TfrxCustomPrinter* raw = list.PrinterAt(list.IndexOfPrinter(QStringLiteral("raw")));
    ASSERT_NE(raw, nullptr);
    raw->InitPrinter();
    raw->Title = QStringLiteral("Матричный");
    raw->StartRawJob();
    // The data is written in two pieces of unequal size; the job must hold them joined in order.
    raw->WriteRaw(bytes.left(1000));
    raw->WriteRaw(bytes.mid(1000));
    raw->EndRawJob();
    const auto job = server_->NextJob(QStringLiteral("raw"));
    ASSERT_TRUE(job);
    EXPECT_EQ(job->type, QStringLiteral("application/vnd.cups-raw"));
    EXPECT_EQ(job->title, QStringLiteral("Матричный"));
    // The whole received job is compared, byte for byte.
    EXPECT_TRUE(job->data == bytes);
}

TEST_F(CupsPrint, RefusedJobIsAFailure)
{
    PrintFixture f(2);
    const int before = server_->JobCount(QStringLiteral("keep"));
    int code = 0;
    // Makes the queue refuse new jobs. code receives the program's exit status.
    runProgram(QStringLiteral("cupsreject"), {QStringLiteral("-h"), server_->Server(), QStringLiteral("keep")}, &code);
    ASSERT_EQ(code, 0);
    const QString error = print(f, QStringLiteral("keep"));
    // The queue accepts jobs again before anything is checked, so later tests can print to it even
    // when this one fails.
    runProgram(QStringLiteral("cupsaccept"), {QStringLiteral("-h"), server_->Server(), QStringLiteral("keep")}, &code);
    EXPECT_TRUE(error.contains(QStringLiteral("не принял задание"))) << error.toStdString();
    // The refused job did not add to the queue's job count.
    EXPECT_EQ(server_->JobCount(QStringLiteral("keep")), before);
}

TEST_F(CupsPrint, QueueGoneSinceListingIsAClearError)
{
    int code = 0;
    // The queue is added with a capture backend and reloaded, so it appears in the list. It is
    // then deleted on the server without a reload, so the list still names a queue that no longer
    // exists.
    runProgram(QStringLiteral("lpadmin"),
               {QStringLiteral("-h"), server_->Server(), QStringLiteral("-p"), QStringLiteral("gone"), QStringLiteral("-E"),
                QStringLiteral("-v"), QStringLiteral("capture:/nonexistent")},
               &code);
    ASSERT_EQ(code, 0);
    PrinterList().Reload();
    ASSERT_NE(PrinterList().IndexOfPrinter(QStringLiteral("gone")), -1);
    runProgram(QStringLiteral("lpadmin"), {QStringLiteral("-h"), server_->Server(), QStringLiteral("-x"), QStringLiteral("gone")},
               &code);
    ASSERT_EQ(code, 0);
    PrintFixture f(1);
    QStringList events;
    f.report.OnPrintReport = [&](TfrxComponent*) { events << QStringLiteral("print report"); };
    f.report.OnAfterPrintReport = [&](TfrxComponent*) { events << QStringLiteral("after print report"); };
    const QString error = print(f, QStringLiteral("gone"));
    // Reloads the list so the vanished queue is not left in it for later tests.
    PrinterList().Reload();
    EXPECT_TRUE(error.startsWith(QStringLiteral("Printer selected is not valid (gone: "))) << error.toStdString();
    EXPECT_EQ(events, (QStringList{"print report", "after print report"})) << "the events surround the attempt";
}

TEST_F(CupsPrint, EventsSurroundTheJob)
{
    PrintFixture f(2);
    QStringList events;
    f.report.OnPrintReport = [&](TfrxComponent*) { events << QStringLiteral("print report"); };
    f.report.OnAfterPrintReport = [&](TfrxComponent*) { events << QStringLiteral("after print report"); };
    f.report.OnPrintPage = [&](TfrxComponent*, int copy) { events << QStringLiteral("page copy %1").arg(copy); };
    f.report.OnProgressStart = [&](TfrxReport*, TfrxProgressType type, int) {
        events << QStringLiteral("progress start %1").arg(type == ptPrinting);
    };
    f.report.OnProgress = [&](TfrxReport*, TfrxProgressType, int page) { events << QStringLiteral("progress %1").arg(page); };
    f.report.OnProgressStop = [&](TfrxReport*, TfrxProgressType, int) { events << QStringLiteral("progress stop"); };
    f.report.PrintOptions().Copies = 2;
    ASSERT_EQ(print(f, QStringLiteral("keep")), QString());
    ASSERT_TRUE(server_->NextJob(QStringLiteral("keep")));
    // With 2 copies, the page-then-progress pairs run over both pages once per copy. The 1 after
    // "progress start" shows the type was ptPrinting.
    EXPECT_EQ(events, (QStringList{"print report", "progress start 1", "page copy 1", "progress 1", "page copy 1",
                                   "progress 2", "page copy 2", "progress 1", "page copy 2", "progress 2",
                                   "progress stop", "after print report"}));
}

// The report's OnReportPrint handler runs while the report keeps its forms
// (DestroyForms off) and not when they are destroyed after a run.
TEST_F(CupsPrint, ReportPrintHandlerFollowsDestroyForms)
{
    const struct {
        bool destroyForms;
        const char* expected;
        const char* why;
    } cases[] = {
        {false, "printed", "forms kept: the handler runs although nothing is being prepared"},
        {true, "", "forms destroyed: the handler would touch what a run left behind"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        PrintFixture f(1);
        f.report.ScriptText = QStringList{QStringLiteral("procedure ReportPrint(Sender: TfrxComponent);"),
                                          QStringLiteral("begin"),
                                          QStringLiteral("  frxGlobalVariables['PrintHandler'] := 'printed';"),
                                          QStringLiteral("end;"), QStringLiteral("begin end.")};
        f.report.OnReportPrint = QStringLiteral("ReportPrint");
        f.report.EngineOptions().DestroyForms = c.destroyForms;
        // The script is prepared before printing, so the handler can exist before the print
        // starts.
        ASSERT_TRUE(f.report.PrepareReportScript());
        // Empties the variable, so a value left by the previous case does not count.
        frxGlobalVariables().Set(QStringLiteral("PrintHandler"), QString());
        ASSERT_EQ(print(f, QStringLiteral("keep")), QString());
        ASSERT_TRUE(server_->NextJob(QStringLiteral("keep")));
        EXPECT_EQ(frxGlobalVariables().Get(QStringLiteral("PrintHandler")).toString(), QLatin1String(c.expected));
    }
    // Removes the variable, so later tests start without it.
    frxGlobalVariables().Clear();
}

TEST_F(CupsPrint, CancelledJobReachesNoQueue)
{
    // Cancel in the progress window sets Terminated; the job stops before the next page.
    PrintFixture f(3);
    // Terminating when the progress report for page 2 arrives stops the job before page 3. Print
    // then returns false.
    f.report.OnProgress = [&](TfrxReport* report, TfrxProgressType, int page) {
        if (page == 2)
            report->SetTerminated(true);
    };
    const int before = server_->JobCount(QStringLiteral("keep"));
    EXPECT_EQ(print(f, QStringLiteral("keep")), QStringLiteral("false"));
    // A job that reached the server lands within moments; give it the chance.
    EXPECT_FALSE(server_->NextJob(QStringLiteral("keep"), 1500));
    EXPECT_EQ(server_->JobCount(QStringLiteral("keep")), before);
}

TEST_F(CupsPrint, ProgressWindowCancelStopsTheJob)
{
    PrintFixture f(3);
    f.report.ShowProgress = true;
    QString shown;
    // Runs at the start of each page, while the progress window is up. It reads the window's
    // message and presses Cancel, which stops the job just as Terminated does.
    f.report.OnPrintPage = [&](TfrxComponent*, int) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<TfrxProgress*>(w); progress && progress->isVisible()) {
                shown = progress->MessageL()->text();
                progress->CancelB()->click();
            }
    };
    const int before = server_->JobCount(QStringLiteral("keep"));
    EXPECT_EQ(print(f, QStringLiteral("keep")), QStringLiteral("false"));
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Печатается страница"))) << shown.toStdString();
    EXPECT_FALSE(server_->NextJob(QStringLiteral("keep"), 1500));
    EXPECT_EQ(server_->JobCount(QStringLiteral("keep")), before);
    // The progress window's OnProgress handler is gone once the job ends.
    EXPECT_FALSE(f.report.OnProgress) << "the window's handlers go with the job";
}

TEST_F(CupsPrint, PrintToFileWritesThePdf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.prn"));
    PrintFixture f(3);
    TfrxPrinters& list = PrinterList();
    list.SetPrinterIndex(list.IndexOfPrinter(QStringLiteral("keep")));
    TfrxCustomPrinter& printer = *list.CurrentPrinter();
    const int before = server_->JobCount(QStringLiteral("keep"));
    // A file name on the printer sends the output to that file instead of the queue. It is cleared
    // right after, so later tests print to the queue again.
    printer.FileName = path;
    TfrxPrintJob job(f.report, printer);
    ASSERT_TRUE(job.Run(0));
    printer.FileName.clear();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdfPageTexts(file.readAll()), pageTexts({1, 2, 3}));
    EXPECT_EQ(server_->JobCount(QStringLiteral("keep")), before) << "nothing went to the queue";
}

TEST_F(CupsPrint, HeadlessPrintNamesItsPrinter)
{
    PrintFixture f(4);
    // Two copies of the range "2,4" arrive as one document holding 2, 4, 2, 4.
    EXPECT_TRUE(PrintPreparedReport(f.report, QStringLiteral("keep"), 2, QStringLiteral("2,4")));
    const auto job = server_->NextJob(QStringLiteral("keep"));
    ASSERT_TRUE(job);
    EXPECT_EQ(pdfPageTexts(job->data), pageTexts({2, 4, 2, 4}));
    // The name is looked up as given; a printer that does not exist throws rather than printing to
    // the default.
    EXPECT_THROW(PrintPreparedReport(f.report, QStringLiteral("nosuch"), 1, QString()), Exception)
        << "an unknown printer is an error, not the default printer";
}

TEST_F(CupsPrint, CancelledDialogPrintsNothingAndKeepsThePrinter)
{
    PrintFixture f(2);
    TfrxPrinters& list = PrinterList();
    list.SetPrinterIndex(list.IndexOfPrinter(QStringLiteral("keep")));
    const int before = server_->JobCount(QStringLiteral("keep"));
    f.report.PrintOptions().ShowDialog = true;
    // Print blocks in the dialog's modal loop; the zero-delay timer fires inside it. The timer
    // switches the dialog's choice to "raw" and then cancels.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TfrxPrintDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->PrinterCB()->setCurrentIndex(list.IndexOfPrinter(QStringLiteral("raw")));
        dialog->reject();
    });
    EXPECT_FALSE(f.report.Print());
    // Cancelling drops the choice made in the dialog, and the current printer is still "keep".
    EXPECT_EQ(list.CurrentPrinter()->Name(), QStringLiteral("keep")) << "the printer chosen before stays";
    EXPECT_EQ(server_->JobCount(QStringLiteral("keep")), before);
}

TEST(NoCupsServer, OnlyTheVirtualPrinterAndPrintingSaysSo)
{
    // While `none` lives, no print server answers. The reload then finds only the virtual printer.
    NoCupsServer none;
    PrinterList().Reload();
    TfrxPrinters& list = PrinterList();
    EXPECT_FALSE(list.HasPhysicalPrinters());
    ASSERT_EQ(list.Printers(), QStringList{QStringLiteral("Виртуальный")});
    PrintFixture f(1);
    try {
        f.report.Print();
        ADD_FAILURE() << "printing without a printer succeeded";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("В вашей системе не установлено принтеров")))
            << e.message().toStdString();
        // The message is longer than the fixed prefix because the server's own answer follows it.
        EXPECT_GT(e.message().size(), QStringLiteral("В вашей системе не установлено принтеров").size())
            << "the server's own answer says why";
    }
}

} // namespace

// The report's print service is ours in every test of this program.
static const bool registered = [] {
    // Runs during static initialisation, so the print service is in place before the first test
    // starts.
    RegisterPrintingServices();
    return true;
}();
