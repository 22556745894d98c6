/*
 * Checks that openDocument hands its target to the first xdg-open on PATH as exactly one argument.
 * A target with a scheme of more than one letter goes unchanged; any other is passed as an
 * absolute path, joined to the current folder when relative. An empty target returns false. The
 * fixture writes an xdg-open shell script into a temporary folder, puts that folder first on PATH
 * and restores PATH afterwards. received() then waits for the script's log and removes it, so each
 * case reads only its own call.
 */
#include "platform/open_document.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Puts a stand-in xdg-open first on PATH that writes each argument it gets on a
// line of its own into a file.
class OpenDocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedPath_ = qgetenv("PATH");
        log_ = dir_.filePath("arguments.log");
        QFile script(dir_.filePath("xdg-open"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The script writes to a .part file and renames it when done, so the log appears only when
        // complete and received() never reads it half-written.
        script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + log_.toLocal8Bit()
                     + ".part\" && mv \"" + log_.toLocal8Bit() + ".part\" \"" + log_.toLocal8Bit() + "\"\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("PATH", dir_.path().toLocal8Bit() + ":" + savedPath_);
    }
    void TearDown() override { qputenv("PATH", savedPath_); }

    // The arguments the stand-in received, waiting for it a few seconds at most.
    QStringList received()
    {
        QElapsedTimer timer;
        timer.start();
        // The script runs in a process of its own, so its log is polled every 20 ms for up to 10
        // seconds.
        while (!QFile::exists(log_) && timer.elapsed() < 10000)
            QThread::msleep(20);
        QFile file(log_);
        if (!file.open(QIODevice::ReadOnly))
            return {QStringLiteral("<not started>")};
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        file.close();
        QFile::remove(log_);
        return lines;
    }

    QTemporaryDir dir_;
    QString log_;
    QByteArray savedPath_;
};

struct OpenCase {
    QString target;
    QString argument;
    const char* why;
};

TEST_F(OpenDocumentTest, TargetArrivesAsOneArgument)
{
    const QString current = QDir::currentPath();
    const OpenCase cases[] = {
        {"https://example.org/a b?x=1&y=$(id)", "https://example.org/a b?x=1&y=$(id)",
         "an address goes as it is, shell characters and all"},
        {"mailto:operator@example.org", "mailto:operator@example.org", "any scheme is an address"},
        {"-protocol.pdf", current + "/-protocol.pdf", "a name starting with '-' is not an option"},
        {"C:/report.pdf", current + "/C:/report.pdf", "a one-letter scheme is a path"},
        {"/tmp/Протокол; rm -rf x.pdf", "/tmp/Протокол; rm -rf x.pdf", "a path is never split or interpreted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_TRUE(openDocument(c.target));
        EXPECT_EQ(received(), QStringList{c.argument});
    }
}

TEST_F(OpenDocumentTest, NothingToOpen)
{
    EXPECT_FALSE(openDocument(QString()));
}

} // namespace
