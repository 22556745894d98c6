// The dot-matrix printer settings file against damaged and hostile files:
// the type it names with its commands, or a clear error that changes nothing;
// never a crash, a hang or a read outside the printer table.
#include "core/exception.h"
#include "export/text/txt_export.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QByteArray savedSettings()
{
    // Type 1 with its command 2 enabled is saved, so the file has a type line followed by command
    // lines that the cuts below can break.
    TfrxTXTExport filter(nullptr, true);
    filter.SelectedPrinterType = 1;
    filter.PrinterTypes.Type(1).Commands[2].Enabled = true;
    return filter.PrinterTypes.SettingsFile(1);
}

TEST(PrinterSettingsHostile, FileCutAtEveryBoundary)
{
    const QByteArray whole = savedSettings();
    // Cuts run from the empty file up to and including the whole file. Each prefix is read into a
    // fresh copy of the built-in types. Even the one-byte prefix "1" must read as type 1.
    for (qsizetype cut = 0; cut <= whole.size(); ++cut) {
        SCOPED_TRACE(whole.left(cut).toStdString());
        TfrxPrinterTypes types = TfrxPrinterTypes::BuiltIn();
        try {
            EXPECT_EQ(types.ReadSettingsFile(whole.left(cut)), 1);
        } catch (const Exception&) {
            EXPECT_EQ(cut, 0) << "only a file without its type line is refused";
        }
    }
}

TEST(PrinterSettingsHostile, HostileFilesGiveATypeOrAClearError)
{
    struct Case {
        QByteArray content;
        // -1 stands for a case that must throw.
        int type;            // the type read, or -1 for an error
        const char* message; // part of the error
        const char* why;
    };
    // 2147483648 is one past the largest 32-bit int and fails to parse. -2147483648 parses but
    // names no type, so its error quotes the number. Blanks and a plus sign are trimmed, and -0
    // reads as 0.
    const Case cases[] = {
        {"2147483648\r\n", -1, "not a valid integer value", "a type beyond 32 bits"},
        {"-2147483648\r\n", -1, "printer type -2147483648", "the most negative type"},
        {"-0\r\nTrue\r\n", 0, nullptr, "minus zero is type 0"},
        {"NaN\r\n", -1, "not a valid integer value", "not a number"},
        {"1e0\r\n", -1, "not a valid integer value", "an exponent"},
        {"inf\r\n", -1, "not a valid integer value", "infinity"},
        {" +1 \r\nTrue\r\n", 1, nullptr, "blanks and a plus sign around the type"},
        {QByteArray("\xFF\xFE" "1\0\r\0\n\0", 8), -1, "not a valid integer value", "UTF-16 with its byte-order mark"},
        {QByteArray("1\0\r\0\n\0T\0r\0u\0e\0", 14), 1, nullptr,
         "UTF-16 without a byte-order mark: the number before the first NUL, no command recognised"},
        {"\xEF\xBB\xBF" "1\r\n", -1, "not a valid integer value", "a UTF-8 byte-order mark"},
        {"1\r\n" + QByteArray("True\r\n").repeated(1000), 1, nullptr, "more lines than the type has commands"},
        {"1\r\n" + QByteArray(60000, 'T') + "True\r\n", 1, nullptr, "a command line of 60 000 bytes"},
        {QByteArray(70000, '7'), -1, "not a valid integer value", "a type line of 70 000 digits"},
        {"3\r\r\r\n", 3, nullptr, "stray carriage returns"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TfrxPrinterTypes types = TfrxPrinterTypes::BuiltIn();
        // Type 1's init string is taken before the read, so a failed read can be shown to leave
        // the table untouched.
        const QByteArray before = types.InitString(1);
        try {
            const int type = types.ReadSettingsFile(c.content);
            EXPECT_EQ(type, c.type);
        } catch (const Exception& e) {
            // A throw is allowed only where the case expects -1; the message is checked only when
            // the case gives one.
            EXPECT_EQ(c.type, -1) << e.what();
            if (c.message) {
                EXPECT_TRUE(e.message().contains(QLatin1String(c.message))) << e.what();
            }
            EXPECT_EQ(types.InitString(1), before) << "nothing changes";
        }
    }
}

TEST(PrinterSettingsHostile, OnlyRegularFilesAreRead)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("settings.fpi"));
    // The named pipe is created with owner read and write. If creation fails, the test stops
    // instead of testing a missing path.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A pipe, an endless character device and a directory must all be refused by their file type
    // before any byte is read.
    for (const QString& path : {fifo, QStringLiteral("/dev/zero"), dir.path()}) {
        SCOPED_TRACE(path.toStdString());
        TfrxTXTExport filter(nullptr, true);
        try {
            filter.LoadPrinterSettings(path); // a FIFO without a writer would block here
            // Reaching this line means the path was loaded without an error.
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String("not a regular file"))) << e.what();
        }
    }
}

} // namespace
