/*
 * Checks readIniValue(path, section, key, default): section and key match without case, the first
 * duplicate section or key wins, and blanks around names and values come off. One matching pair of
 * quotes is removed, and values are cut to 2047 bytes without splitting a UTF-8 character. The
 * whole file decides the encoding: UTF-8 when all of it is valid UTF-8, Windows-1251 otherwise. A
 * missing file, a folder or an empty path gives the default, while binary data, UTF-16, unreadable
 * files and read errors throw an Exception whose message names the cause and the path. Each read
 * opens the file anew, so a rewritten file is seen at once.
 */
#include "platform/ini_file.h"

#include "core/exception.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// A default no test file contains, so a returned default can be told apart from an empty value.
const QString kAbsent = QStringLiteral("<absent>");

// The bytes of a literal, NUL bytes included.
template <size_t N>
QByteArray raw(const char (&text)[N])
{
    // N - 1 drops only the literal's terminating NUL. Building from a plain char pointer would
    // stop at the first embedded NUL and lose the rest of the bytes.
    return QByteArray(text, N - 1);
}

class IniFileTest : public ::testing::Test {
protected:
    // Opens with Truncate, so writing the same name again replaces the whole content rather than
    // overwriting its start.
    QString write(const QByteArray& bytes, const QString& name = QStringLiteral("data.ini"))
    {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return path;
    }

    // Each test gets its own temporary directory, removed together with the fixture.
    QTemporaryDir dir_;
};

struct ValueCase {
    const char* why;
    QByteArray file;
    const char* section;
    QString key;
    QString expected;
};

TEST_F(IniFileTest, ValuesAsThePrivateProfileReadGivesThem)
{
    // 3000 characters exceed the 2047-byte cut in every encoding. At one byte each, ASCII and
    // Windows-1251 keep 2047 characters. At two bytes each, UTF-8 keeps 1023 (2046 bytes), since a
    // 1024th would need 2048.
    const QByteArray longAscii(3000, 'x');
    QByteArray longUtf8;
    for (int i = 0; i < 3000; ++i)
        longUtf8 += "\xD0\xAF"; // "Я"
    const QByteArray long1251(3000, '\xDF'); // "Я"
    // 2 << 20 bytes is 2 MiB, past the 1 MiB the long-line cases speak of.
    const QByteArray overMiB(2 << 20, 'v');

    // The quote cases show that a pair comes off only when the first and last characters are the
    // same quote, and that this happens before the 2047-byte cut. So a quoted 2 MiB value still
    // yields 2047 'v' characters, while an unmatched opening quote keeps its place and leaves room
    // for 2046.
    const ValueCase cases[] = {
        {"the example's line form", "[DATA]\r\nRampa=3\r\n", "DATA", "Rampa", "3"},
        {"a key present with an empty value is empty, not absent", "[DATA]\nKey=\nOther=1\n", "DATA", "Key", ""},
        {"a missing key gives the default", "[DATA]\nOther=1\n", "DATA", "Key", kAbsent},
        {"a missing section gives the default", "[OTHER]\nKey=1\n", "DATA", "Key", kAbsent},
        {"section and key match without case", "[data]\nheadertop=x\n", "DATA", "HeaderTop", "x"},
        {"Cyrillic names match without case too", "[DATA]\n\xCF\xF0\xE8\xE1\xEE\xF0=1\n", "DATA",
         QStringLiteral("ПРИБОР"), "1"},
        {"blanks around names and values do not count, inner ones do",
         "  [ DATA ]  \n \t Key \t=  two  words \t\n", "DATA", "Key", "two  words"},
        {"double quotes are removed and keep the blanks inside", "[DATA]\nKey=\" spaced \"\n", "DATA", "Key",
         " spaced "},
        {"single quotes are removed", "[DATA]\nKey='x'\n", "DATA", "Key", "x"},
        {"quotes that do not match stay", "[DATA]\nKey=\"x'\n", "DATA", "Key", "\"x'"},
        {"a lone quote stays", "[DATA]\nKey=\"\n", "DATA", "Key", "\""},
        {"only one pair of quotes is removed", "[DATA]\nKey=\"\"x\"\"\n", "DATA", "Key", "\"x\""},
        {"commas and backslashes are plain text", "[DATA]\nKey=0,2 C:\\a\\b\n", "DATA", "Key", "0,2 C:\\a\\b"},
        {"an equals sign in the value belongs to it", "[DATA]\nKey=a=b\n", "DATA", "Key", "a=b"},
        {"the first of duplicate keys wins", "[DATA]\nKey=first\nKEY=second\n", "DATA", "Key", "first"},
        {"a key only in a second section of the same name is absent",
         "[DATA]\nA=1\n[Other]\nKey=o\n[data]\nKey=2\n", "DATA", "Key", kAbsent},
        {"the first of duplicate sections wins", "[DATA]\nKey=1\n[DATA]\nKey=2\n", "DATA", "Key", "1"},
        {"a section ends at the next header", "[DATA]\n[Other]\nKey=1\n", "DATA", "Key", kAbsent},
        {"lines before the first header belong to no section", "Key=a\n[DATA]\nOther=1\n", "DATA", "Key", kAbsent},
        {"comment lines are skipped", "[DATA]\n;Key=1\n  ; Key=2\nKey=3\n", "DATA", "Key", "3"},
        {"a line without '=' is the key without a value, and it is the first",
         "[DATA]\nKey\nKey=1\n", "DATA", "Key", kAbsent},
        {"lines may end with CR alone", "[DATA]\rA=1\rKey=2\r", "DATA", "Key", "2"},
        {"line ends may be mixed", "[DATA]\r\nA=1\nB=2\rKey=3\r\n", "DATA", "Key", "3"},
        {"the last line needs no line end", "[DATA]\nKey=end", "DATA", "Key", "end"},
        {"text is Windows-1251 when it is not valid UTF-8",
         "[DATA]\nType=\xCF\xE5\xF0\xE2\xE8\xF7\xED\xE0\xFF \xB9 1\n", "DATA", "Type", QStringLiteral("Первичная № 1")},
        {"text is UTF-8 when it is valid UTF-8", "[DATA]\nType=\xD0\x9F\xD0\xB5\xD1\x80\xD0\xB2\xD0\xB0\xD1\x8F\n",
         "DATA", "Type", QStringLiteral("Первая")},
        {"a byte-order mark before the first header is skipped", "\xEF\xBB\xBF[DATA]\nKey=\xD0\xAF\n", "DATA", "Key",
         QStringLiteral("Я")},
        {"bytes that look like UTF-8 are Windows-1251 when a later line is not UTF-8 (beyond the first read)",
         "[DATA]\nKey=\xD0\xB0\n;" + QByteArray(70000, 'c') + "\n[Other]\nName=\xCF\xF0\xE8\n", "DATA", "Key",
         QStringLiteral("Р°")},
        {"3000 characters are cut to 2047 bytes", "[DATA]\nKey=" + longAscii + "\n", "DATA", "Key",
         QString(2047, u'x')},
        {"quotes come off before the cut", "[DATA]\nKey=\"" + longAscii + "\"\n", "DATA", "Key", QString(2047, u'x')},
        {"Windows-1251 takes one byte a character", "[DATA]\nKey=" + long1251 + "\n", "DATA", "Key",
         QString(2047, u'Я')},
        {"UTF-8 is never cut inside a character", "[DATA]\nKey=" + longUtf8 + "\n", "DATA", "Key",
         QString(1023, u'Я')},
        {"a line of more than 1 MiB elsewhere costs only its own value", "[Other]\nBig=" + overMiB + "\n[DATA]\nKey=1\n",
         "DATA", "Key", "1"},
        {"a value of more than 1 MiB is cut like any other", "[DATA]\nKey=" + overMiB, "DATA", "Key",
         QString(2047, u'v')},
        {"its quotes still come off", "[DATA]\nKey=\"" + overMiB + "\"  \n", "DATA", "Key", QString(2047, u'v')},
        {"a quote at the start alone stays", "[DATA]\nKey=\"" + overMiB + "\n", "DATA", "Key",
         '"' + QString(2046, u'v')},
        {"a section header of more than 1 MiB is one, and its name matches nothing",
         "[DATA]\nA=1\n[" + overMiB + "]\nKey=1\n[DATA]\nKey=2\n", "DATA", "Key", kAbsent},
        {"a key of more than 1 MiB matches nothing", "[DATA]\n" + overMiB + "=x\nKey=1\n", "DATA", "Key", "1"},
    };
    // Each case writes data.ini afresh, so no case sees the bytes of the one before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const QString path = write(c.file);
        EXPECT_EQ(readIniValue(path, QString::fromLatin1(c.section), c.key, kAbsent), c.expected);
    }
}

// The decimal comma and the backslashes of the path come back exactly as written.
TEST_F(IniFileTest, ExampleDataFile)
{
    const QString path = QStringLiteral(VANTOR_SOURCE_DIR "/examples/VantorProtocol.ini");
    EXPECT_EQ(readIniValue(path, "DATA", "HeaderTop"),
              QStringLiteral("Поверочная установка УПСЖ-8, свидетельство № 0412/26"));
    EXPECT_EQ(readIniValue(path, "DATA", "Temper"), "21,4");
    EXPECT_EQ(readIniValue(path, "DATA", "FileName"), "C:\\Protocols\\2026\\12\\run-0031.dat");
    EXPECT_EQ(readIniValue(path, "DATA", "K9max"), "");
}

TEST_F(IniFileTest, NoFileThereGivesTheDefault)
{
    // A folder named like a data file, a file that does not exist and an empty path all answer
    // with the default rather than throwing.
    QDir(dir_.path()).mkdir("folder.ini");
    EXPECT_EQ(readIniValue(dir_.filePath("missing.ini"), "DATA", "Key", kAbsent), kAbsent);
    EXPECT_EQ(readIniValue(dir_.filePath("folder.ini"), "DATA", "Key", kAbsent), kAbsent);
    EXPECT_EQ(readIniValue(QString(), "DATA", "Key", kAbsent), kAbsent);
}

// The file changes between the two reads, and the second read returning "after" shows that nothing
// is cached.
TEST_F(IniFileTest, EveryReadSeesTheFileAsItIsNow)
{
    const QString path = write("[DATA]\nKey=before\n");
    EXPECT_EQ(readIniValue(path, "DATA", "Key"), "before");
    write("[DATA]\nKey=after\n");
    EXPECT_EQ(readIniValue(path, "DATA", "Key"), "after");
}

struct BadFileCase {
    const char* why;
    QByteArray file;
    const char* message;
};

// Each failure message must name both the cause and the file's path. In the binary case the first
// NUL is the eighth byte, hence offset 7.
TEST_F(IniFileTest, FilesThatAreNotTextFail)
{
    const BadFileCase cases[] = {
        {"binary garbage", raw("\x7F" "ELF\x02\x01\x01\0\0\0[DATA]\nKey=1\n"), "NUL byte at offset 7"},
        {"UTF-16 text", raw("\xFF\xFE[\0D\0A\0T\0A\0]\0"), "UTF-16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const QString path = write(c.file);
        try {
            readIniValue(path, "DATA", "Key");
            ADD_FAILURE() << "no error";
        } catch (const Exception& error) {
            EXPECT_TRUE(error.message().contains(QString::fromLatin1(c.message))) << error.what();
            EXPECT_TRUE(error.message().contains(path)) << error.what();
        }
    }
}

TEST_F(IniFileTest, UnreadableFileFails)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads files whatever their permissions";
    const QString path = write("[DATA]\nKey=1\n");
    // With only the owner's write permission left, the file exists but cannot be opened for
    // reading, and that must throw rather than give the default.
    QFile::setPermissions(path, QFileDevice::WriteOwner);
    EXPECT_THROW(readIniValue(path, "DATA", "Key"), Exception);
}

TEST_F(IniFileTest, ReadErrorFails)
{
    // A regular file by its type whose first bytes cannot be read (unmapped memory).
    EXPECT_THROW(readIniValue(QStringLiteral("/proc/self/mem"), "DATA", "Key"), Exception);
}

TEST_F(IniFileTest, UnixDevicesAreNotFiles)
{
    // /dev/zero would never end; it is not a regular file, so it is not read.
    EXPECT_EQ(readIniValue(QStringLiteral("/dev/zero"), "DATA", "Key", kAbsent), kAbsent);
}

TEST_F(IniFileTest, SequenceAcrossTheReadingChunksStaysUtf8)
{
    // The value differs between the two encodings, so the whole file is checked;
    // the two-byte "Я" straddles the 64 KiB boundary of the reads.
    QByteArray bytes = "[DATA]\nKey=\xD0\xB0\n;";
    // The prefix up to ';' is 15 bytes, so 65520 'c' bytes bring the file to 65535 bytes, and the
    // first byte of "Я" becomes the last byte of the first 64 KiB. If that split were judged
    // invalid UTF-8, the value would decode as Windows-1251 and differ from "а".
    bytes += QByteArray(64 * 1024 - 1 - bytes.size(), 'c');
    bytes += "\xD0\xAF\n";
    ASSERT_EQ(bytes.at(64 * 1024 - 1), '\xD0');
    EXPECT_EQ(readIniValue(write(bytes), "DATA", "Key"), QStringLiteral("а"));
}

TEST_F(IniFileTest, HundredMegabyteFile)
{
    // Key found after 100 MB of other sections; and a long line outside the
    // section looked for does not matter once the answer is known.
    const QString path = dir_.filePath("huge.ini");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Each block is a [Noise] header with 1000 lines of 1000 bytes, about 1 MB. Blocks are written
    // until the file reaches 100 MiB.
    const QByteArray block = "[Noise]\n" + QByteArray(1000, 'n').append('\n').repeated(1000);
    while (file.size() < 100 << 20)
        ASSERT_EQ(file.write(block), block.size());
    // The section looked for follows, then a [Tail] header and a 4 MiB line with no line end.
    file.write("[DATA]\r\nKey=found\r\n[Tail]\r\n" + QByteArray(4 << 20, 't'));
    file.close();
    EXPECT_EQ(readIniValue(path, "DATA", "Key"), "found");
    // A key that is not there must come back as the default, not an error, even with the 4 MiB
    // tail line after the section.
    EXPECT_EQ(readIniValue(path, "DATA", "Missing", kAbsent), kAbsent);
}

} // namespace
