// The protocol of the sample data file printed through a private print
// server into a queue that keeps what it receives: the document the server
// gets has every word where the PDF export puts it, to within a point.
#include "app/protocol_template.h"
#include "app/protocol_values.h"
#include "engine/engine_services.h"
#include "export/pdf/pdf_export.h"
#include "printing/cups_server.h"
#include "printing/printers.h"
#include "printing/printing_services.h"
#include "report/report.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Word {
    QString text;
    double x0, y0, x1, y1;
};

std::vector<Word> wordsOf(const QString& pdf)
{
    const QString bbox = QString::fromUtf8(runProgram(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}));
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    std::vector<Word> words;
    for (auto it = word.globalMatch(bbox); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        words.push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                         m.captured(4).toDouble()});
    }
    return words;
}

} // namespace

TEST(PrintProtocol, PrintedWordsStandWhereTheExportPutsThem)
{
    CupsServer server;
    ASSERT_TRUE(server.Running()) << server.Problem().toStdString();
    PrinterList().Reload();
    RegisterEngineServices();
    RegisterPrintingServices();

    TfrxReport report;
    ProtocolValues values(QStringLiteral(VANTOR_SOURCE_DIR "/examples/VantorProtocol.ini"));
    report.EngineOptions().NewSilentMode = simReThrow;
    LoadProtocolTemplate(report);
    ConnectProtocolValues(report, values);
    ASSERT_TRUE(report.PrepareReport()) << report.Errors.Items().join(QLatin1Char('\n')).toStdString();

    QTemporaryDir dir;
    const QString exported = dir.filePath(QStringLiteral("protocol.pdf"));
    TfrxPDFExport filter(nullptr, true);
    filter.ShowDialog = false;
    filter.ShowProgress = false;
    filter.FileName = exported;
    ASSERT_TRUE(report.Export(&filter));

    report.PrintOptions().ShowDialog = false;
    report.ShowProgress = false;
    report.PrintOptions().Printer = QStringLiteral("keep");
    ASSERT_TRUE(report.Print());
    const auto job = server.NextJob(QStringLiteral("keep"));
    ASSERT_TRUE(job);
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    QFile file(printed);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(job->data);
    file.close();

    const std::vector<Word> expected = wordsOf(exported);
    std::vector<Word> got = wordsOf(printed);
    ASSERT_GT(expected.size(), 50u);
    EXPECT_EQ(got.size(), expected.size());
    // Where each word starts, and how wide and high it is. The two files
    // place characters on different grids: the export puts each one where
    // the screen layout does, in whole screen pixels (0.75 pt), and moves
    // the page by a twentieth of a point per millimetre of margin (0.5 pt
    // here); the printer puts it where its own 600-dpi layout does, from the
    // paper's corner. Both stay well within a point.
    double worst = 0;
    for (const Word& w : expected) {
        double best = 1e9;
        for (const Word& g : got)
            if (g.text == w.text)
                best = std::min(best, std::max({std::abs(g.x0 - w.x0), std::abs(g.y0 - w.y0),
                                                std::abs((g.x1 - g.x0) - (w.x1 - w.x0)),
                                                std::abs((g.y1 - g.y0) - (w.y1 - w.y0))}));
        EXPECT_LE(best, 1.0) << w.text.toStdString() << " at " << w.x0 << "," << w.y0;
        worst = std::max(worst, best);
    }
    RecordProperty("worst_offset_pt", QString::number(worst, 'f', 3).toStdString());
}
