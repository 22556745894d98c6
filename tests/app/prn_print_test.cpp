// Printer text of the protocol sent as raw jobs through a private print
// server into a queue that keeps what it receives: from the command line
// with a printer settings file, and from the export with the queue taken
// away between listing and printing.
#include "app/protocol_template.h"
#include "app/protocol_values.h"
#include "app/txt_export_printing.h"
#include "core/codepage.h"
#include "engine/engine_services.h"
#include "export/text/txt_export.h"
#include "printing/cups_server.h"
#include "printing/printers.h"
#include "report/report.h"
#include "support/program_run.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The data file both tests prepare the protocol from; each run below passes it as the program's
// first argument or to ProtocolValues.
const QString kDataFile = QStringLiteral(VANTOR_SOURCE_DIR "/examples/VantorProtocol.ini");

} // namespace

TEST(PrnPrint, CommandLineSendsEveryCopyWithTheInitStringOnce)
{
    CupsServer server;
    // Without a running private server no queue exists to receive jobs, so the test stops here and
    // reports why the server did not start.
    ASSERT_TRUE(server.Running()) << server.Problem().toStdString();
    QTemporaryDir dir;
    // EPSON with Reset and Bold on.
    const QString settings = dir.filePath(QStringLiteral("epson.fpi"));
    // The settings file is written as CRLF-separated lines: seven single values followed by six
    // "False" lines, thirteen in all.
    QFile fpi(settings);
    ASSERT_TRUE(fpi.open(QIODevice::WriteOnly));
    fpi.write("1\r\nTrue\r\nFalse\r\nFalse\r\nFalse\r\nFalse\r\nTrue\r\n" + QByteArray("False\r\n").repeated(6));
    fpi.close();
    // The length is given explicitly because the bytes include a zero; without it the QByteArray
    // would end at that byte.
    const QByteArray init("\x1B\x40\x12\x1B\x47\x1B\x35\x1B\x57\x00\x1B\x50", 12);

    const QString kept = dir.filePath(QStringLiteral("kept.prn"));
    // The first run only exports, so the file it keeps is the reference every printed job is
    // compared against byte for byte.
    program::Outcome run = program::Run({kDataFile, QStringLiteral("--export"), QStringLiteral("prn"), QStringLiteral("--output"),
                                 kept, QStringLiteral("--printer-settings"), settings});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QByteArray exported = program::FileBytes(kept);
    ASSERT_TRUE(exported.startsWith(init));
    // The text is checked in the ANSI code page the export writes, so a UTF-8 file would fail
    // here.
    EXPECT_TRUE(exported.contains(FromUnicode(u"Протокол", AnsiCodePage)));
    EXPECT_EQ(server.JobCount(QStringLiteral("raw")), 0) << "without --print-raw nothing is printed";

    const QString printed = dir.filePath(QStringLiteral("printed.prn"));
    // The same export with --print-raw and two copies writes printed.prn, sends it to the "raw"
    // queue, and then removes the file.
    run = program::Run({kDataFile, QStringLiteral("--export"), QStringLiteral("prn"), QStringLiteral("--output"), printed,
                      QStringLiteral("--printer-settings"), settings, QStringLiteral("--print-raw"),
                      QStringLiteral("--printer"), QStringLiteral("raw"), QStringLiteral("--copies"), QStringLiteral("2")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Each copy arrives as a separate job, so two jobs are taken one at a time.
    for (int copy = 0; copy < 2; ++copy) {
        SCOPED_TRACE(copy);
        const auto job = server.NextJob(QStringLiteral("raw"));
        ASSERT_TRUE(job);
        // The raw type means the server passes the bytes to the queue without conversion, which
        // makes the byte comparison below meaningful.
        EXPECT_EQ(job->type, QStringLiteral("application/vnd.cups-raw"));
        EXPECT_EQ(job->title, printed);
        EXPECT_TRUE(job->data == exported) << "the init string once, then the exported text";
    }
    // A third job must not arrive within the shorter wait.
    EXPECT_FALSE(server.NextJob(QStringLiteral("raw"), 1000)) << "two copies, no more";
    EXPECT_FALSE(QFile::exists(printed)) << "a printed file is removed";

    const QString nowhere = dir.filePath(QStringLiteral("nowhere.prn"));
    // No settings file here: an unknown printer must be reported before anything else matters.
    run = program::Run({kDataFile, QStringLiteral("--export"), QStringLiteral("prn"), QStringLiteral("--output"), nowhere,
                      QStringLiteral("--print-raw"), QStringLiteral("--printer"), QStringLiteral("nosuch")});
    // Exit code 1 marks a failed run, unlike the 2 used for bad usage.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("there is no printer \"nosuch\""))) << run.err.toStdString();
}

TEST(PrnPrint, QueueGoneBeforePrintingKeepsTheFile)
{
    CupsServer server;
    ASSERT_TRUE(server.Running()) << server.Problem().toStdString();
    int code = 0;
    // The queue is created on the private server as an enabled printer, and its exit status lands
    // in code.
    runProgram(QStringLiteral("lpadmin"),
                 {QStringLiteral("-h"), server.Server(), QStringLiteral("-p"), QStringLiteral("gone"), QStringLiteral("-E"),
                  QStringLiteral("-v"), QStringLiteral("capture:/nonexistent")},
                 &code);
    ASSERT_EQ(code, 0);
    PrinterList().Reload();
    // After the reload the new queue is listed and becomes the selected printer.
    const int gone = PrinterList().IndexOfPrinter(QStringLiteral("gone"));
    ASSERT_NE(gone, -1);
    PrinterList().SetPrinterIndex(gone);
    // The queue is deleted only after the list has been read, so the export will target a printer
    // the list still names but the server no longer has.
    runProgram(QStringLiteral("lpadmin"), {QStringLiteral("-h"), server.Server(), QStringLiteral("-x"), QStringLiteral("gone")},
                 &code);
    ASSERT_EQ(code, 0);

    RegisterEngineServices();
    // The global text-export printing hook is replaced for this test and restored right after the
    // export, so later tests see the earlier hook.
    const TxtExportPrinting saved = txtExportPrinting();
    RegisterTxtExportPrinting();
    TfrxReport report;
    ProtocolValues values(kDataFile);
    // In silent mode a failure shows up only in Export's result and in report.Errors, which the
    // checks below read.
    report.EngineOptions().NewSilentMode = simSilent;
    LoadProtocolTemplate(report);
    ConnectProtocolValues(report, values);
    ASSERT_TRUE(report.PrepareReport());
    QTemporaryDir dir;
    TfrxTXTExport filter(nullptr, true);
    filter.ShowDialog = false;
    filter.ShowProgress = false;
    // PrintAfter makes the export send its written file to the selected printer, and with
    // PrinterDialog off no dialog asks for one.
    filter.PrintAfter = true;
    filter.PrinterDialog = false;
    filter.FileName = dir.filePath(QStringLiteral("protocol.prn"));
    const bool exported = report.Export(&filter);
    txtExportPrinting() = saved;
    // A fresh reload drops the deleted queue from the list other tests will read.
    PrinterList().Reload();

    EXPECT_FALSE(exported) << "a job the printer did not take is a failure";
    EXPECT_TRUE(report.Errors.Items().join(u'\n').contains(QStringLiteral("gone"))) << report.Errors.Items().join(u'\n').toStdString();
    EXPECT_TRUE(program::FileBytes(filter.FileName).contains(FromUnicode(u"Протокол", AnsiCodePage))) << "the file is kept";
    // None of the server's other queues may have received the job in its place.
    for (const char* queue : {"keep", "raw", "trays"})
        EXPECT_EQ(server.JobCount(QString::fromLatin1(queue)), 0) << queue;
}
