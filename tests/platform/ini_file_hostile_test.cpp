// The data file reader against damaged and hostile files: a value, the
// default or a clear error, never a crash, a hang or a value that was not
// in the file.
#include "platform/ini_file.h"

#include "core/exception.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kAbsent = QStringLiteral("<absent>");

class IniHostileTest : public ::testing::Test {
protected:
    QString write(const QByteArray& bytes)
    {
        const QString path = dir_.filePath(QStringLiteral("VantorProtocol.ini"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return path;
    }

    QTemporaryDir dir_;
};

QByteArray exampleDataFile()
{
    QFile file(QStringLiteral(VANTOR_SOURCE_DIR "/examples/VantorProtocol.ini"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The measuring software may be stopped in the middle of writing the file: a
// cut at any line, name or value boundary gives the whole value of a line
// that was complete, the start of the value of the line that was cut, or the
// default; never something else.
TEST_F(IniHostileTest, FileCutAtEveryBoundary)
{
    const QByteArray whole = exampleDataFile();
    ASSERT_FALSE(whole.isEmpty());
    const QString path = write(whole);
    const char* const keys[] = {"HeaderTop", "Surname", "Counter1", "K8min", "FileName"};
    QMap<QString, QString> full;
    for (const char* key : keys)
        full[key] = readIniValue(path, "DATA", key, kAbsent);
    ASSERT_EQ(full["Surname"], QStringLiteral("Кузнецова Н.П."));

    int cuts = 0;
    for (qsizetype at = 0; at < whole.size(); ++at) {
        if (!QByteArrayView("[]=\r\n ;").contains(whole[at]))
            continue;
        for (const qsizetype cut : {at, at + 1}) {
            write(whole.left(cut));
            ++cuts;
            for (const char* key : keys) {
                const QString value = readIniValue(path, "DATA", key, kAbsent);
                if (value != kAbsent && !full[key].startsWith(value))
                    ADD_FAILURE() << "cut at " << cut << ", " << key << ": " << value.toStdString();
            }
        }
    }
    EXPECT_GT(cuts, 300);
}

TEST_F(IniHostileTest, HostileFilesGiveAValueTheDefaultOrAClearError)
{
    struct Case {
        QByteArray file;
        QString value;      // expected for DATA/Key when no error
        const char* error;  // part of the message, or nullptr
        const char* why;
    };
    const QByteArray longName(4 * 1024 * 1024, 'n');
    const Case cases[] = {
        {QByteArray("\xFE\xFF\0[\0D\0A\0T\0A\0]", 14), QString(), "UTF-16", "big-endian UTF-16"},
        {QByteArray("[\0D\0A\0T\0A\0]\0\r\0\n\0K\0e\0y\0=\0" "1\0", 26), QString(), "NUL byte at offset 1",
         "UTF-16 without a byte-order mark"},
        {"\xEF\xBB\xBF[DATA]\r\nKey=\xCF\xF0\xE8\r\n", QStringLiteral("При"),
         nullptr, "a UTF-8 mark before Windows-1251 text: the whole file decides"},
        {"[DATA]\r\nKey=\xC0\xAF\xED\xA0\x80\r\n", QStringLiteral("АЇн\u00A0Ђ"), nullptr,
         "overlong and surrogate sequences are no UTF-8: the file is Windows-1251"},
        {"[DATA]\nKey=NaN\n", QStringLiteral("NaN"), nullptr, "numbers are text, as written"},
        {"[DATA]\nKey=-0\n", QStringLiteral("-0"), nullptr, "minus zero"},
        {"[DATA]\nKey=1e308\n", QStringLiteral("1e308"), nullptr, "the largest double"},
        {"[DATA]\nKey=-inf\n", QStringLiteral("-inf"), nullptr, "infinity"},
        {"[[[[DATA]]]]\nKey=1\n[DATA]\nKey=2\n", QStringLiteral("2"), nullptr, "nested brackets name another section"},
        {"[" + longName + "]\nKey=1\n[DATA]\nKey=2\n", QStringLiteral("2"), nullptr, "a section name of 4 MB"},
        {"[DATA]\n" + longName + "=1\nKey=2\n", QStringLiteral("2"), nullptr, "a key name of 4 MB"},
        {"[DATA]\nKey=1\n[DATA]\nKey=2\n", QStringLiteral("1"), nullptr, "a duplicate section: the first counts"},
        {"[DATA]\nKey=1\nkey=2\n", QStringLiteral("1"), nullptr, "a duplicate key: the first counts"},
        {"[DATA]\nKey=a=b\n", QStringLiteral("a=b"), nullptr, "'=' in the value"},
        {"[DATA]\nKey=\"\n", QStringLiteral("\""), nullptr, "a lone quote is kept"},
        {"[DATA\nKey=1\n", kAbsent, nullptr, "an unclosed section header is no header"},
        {"\r\r\r\r[DATA]\r\r\rKey=1\r", QStringLiteral("1"), nullptr, "lines ended by CR alone"},
        {QByteArray(100000, '\n') + "[DATA]\nKey=1", QStringLiteral("1"), nullptr, "a last line without its end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const QString path = write(c.file);
        try {
            const QString value = readIniValue(path, "DATA", "Key", kAbsent);
            EXPECT_EQ(c.error, nullptr) << "no error";
            EXPECT_EQ(value, c.value);
        } catch (const Exception& e) {
            ASSERT_NE(c.error, nullptr) << e.what();
            EXPECT_TRUE(e.message().contains(QLatin1String(c.error))) << e.what();
        }
    }
}

} // namespace
