// A prepared report handed to the program as its first argument, as the
// desktop does on a double click, opens in the preview on a real display; a
// damaged one is reported in a message box and the program ends with 1.
#include "support/x_session.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

const QString kProgram = QStringLiteral(VANTOR_BINARY_DIR "/app/vantor-protocol");
const QString kExample = QStringLiteral(VANTOR_SOURCE_DIR "/examples/VantorProtocol.ini");

QString keep(const QString& name)
{
    const QString folder = QStringLiteral(VANTOR_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    return folder + u'/' + name + QStringLiteral(".png");
}

TEST(OpenDocumentUnderX, PreparedReportOpensInThePreview)
{
    XSession x;
    ASSERT_TRUE(x.Ok()) << "Xvfb, openbox and xdotool are needed (scripts/setup.sh installs them)";
    const QString prepared = QDir(x.Home()).filePath("protocol of the day.fp3");
    QProcess save;
    save.setProcessEnvironment(x.Environment());
    save.start(kProgram, {kExample, "--save", prepared});
    ASSERT_TRUE(save.waitForFinished(60000) && save.exitCode() == 0) << save.readAllStandardError().toStdString();

    QProcess program;
    program.setProcessEnvironment(x.Environment());
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(kProgram, {prepared});
    // The title names the file the pages came from.
    const qulonglong window = x.FindWindow(QStringLiteral("protocol of the day.fp3"), 30000);
    ASSERT_NE(window, 0u) << program.readAll().toStdString();
    x.Screenshot(keep(QStringLiteral("opened-prepared-report")));
    x.xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)});
    x.Key(QStringLiteral("Escape"));
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAll().toStdString();
}

TEST(OpenDocumentUnderX, DamagedPreparedReportIsReported)
{
    XSession x;
    ASSERT_TRUE(x.Ok());
    const QString damaged = QDir(x.Home()).filePath("damaged.fp3");
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\"?><preparedreport><previewpages><page0");
    file.close();

    QProcess program;
    program.setProcessEnvironment(x.Environment());
    program.start(kProgram, {damaged});
    // The message box is the only window: find it by its text-less class and
    // read the error on standard error.
    ASSERT_TRUE(XSession::waitUntil([&] {
        QString out;
        return x.xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
                          QStringLiteral("vantor-protocol")}, &out) == 0 && !out.trimmed().isEmpty();
    }, 30000)) << "no message box appeared";
    x.Screenshot(keep(QStringLiteral("damaged-prepared-report")));
    x.Key(QStringLiteral("Return"), 200);
    ASSERT_TRUE(program.waitForFinished(30000)) << "the message box did not close";
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_TRUE(program.readAllStandardError().contains("damaged.fp3"));
}

}  // namespace
