/*
 * Checks the settings store against real files on disk. The fixture points XDG_CONFIG_HOME at a
 * temporary folder for each test, so key paths such as \Software\A\B become .conf files under it,
 * while other names are used as INI file paths exactly as given. Most round trips write with one
 * store, then read with a second store opened on the same name, so every value has to pass through
 * the file. Reads fall back to the caller's default. An unusable name or an unwritable file raises
 * Exception.
 */
#include "platform/settings_store.h"

#include "core/exception.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Points the user's configuration folder at a fresh folder for each test.
class SettingsStoreTest : public ::testing::Test {
protected:
    // gtest builds a new fixture object for each test, so dir_ is a new empty folder every time;
    // SetUp only has to redirect the variable to it.
    void SetUp() override
    {
        saved_ = qgetenv("XDG_CONFIG_HOME");
        // qgetenv returns an empty array both for an unset variable and for one set to empty, so
        // this flag is what lets TearDown tell the two apart.
        hadSaved_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", dir_.path().toLocal8Bit());
    }
    void TearDown() override
    {
        // Puts back the exact earlier state: either the old value, or no variable at all, so later
        // tests see the real environment again.
        if (hadSaved_)
            qputenv("XDG_CONFIG_HOME", saved_);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

    // Created when the fixture is built and deleted with everything in it when the fixture is
    // destroyed, which happens after TearDown.
    QTemporaryDir dir_;
    QByteArray saved_;
    bool hadSaved_ = false;
};

// iniFile is the name handed to the store, fileUnderConfig is the expected path relative to the
// configuration folder, and why labels the case in failure output.
struct LocationCase {
    const char* iniFile;
    const char* fileUnderConfig;
    const char* why;
};

TEST_F(SettingsStoreTest, KeyPathsAreFilesUnderTheConfigurationFolder)
{
    const LocationCase cases[] = {
        {"\\Software\\Dudu Reduduz", "Dudu Reduduz.conf", "the report's default store"},
        {"\\Software\\A\\B\\", "A/B.conf", "each part of the path is a folder, a trailing separator changes nothing"},
        {"\\Software\\..\\..\\x", "%2E%2E/%2E%2E/x.conf", "the path never climbs out of the folder"},
        {"\\Software\\", "Software.conf", "an empty key path still has a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Only the constructor runs here: the file name is fixed when the store is built, before
        // anything is written.
        SettingsStore store(QString::fromUtf8(c.iniFile));
        EXPECT_EQ(store.FileName(), dir_.filePath(QString::fromUtf8(c.fileUnderConfig)));
    }
}

TEST_F(SettingsStoreTest, OtherNamesAreIniFilePaths)
{
    const QString path = dir_.filePath("own.ini");
    // The file does not exist yet; the store only creates it on the first write.
    SettingsStore store(path);
    EXPECT_EQ(store.FileName(), path);
    store.WriteString("Preview", "Zoom", "1");
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(SettingsStoreTest, ValuesSurviveThroughTheFile)
{
    // The texts cover characters a plain INI writer could alter: a comma, CR/LF, backslashes,
    // Cyrillic, an @Variant( prefix, quotes with a semicolon, blanks at both ends, and a null
    // string. Each must read back unchanged.
    const QString texts[] = {
        QStringLiteral("0,2"),
        QStringLiteral("line one\r\nline two"),
        QStringLiteral("C:\\Protocols\\2026"),
        QStringLiteral("Отчет о поверке №1"),
        QStringLiteral("@Variant(looks special)"),
        QStringLiteral("\"quoted\" ; not a comment"),
        QStringLiteral("  blanks kept  "),
        QString(),
    };
    {
        // This store goes out of scope at the closing brace, before the second store is opened on
        // the same name below, so the values have to be in the file by then.
        SettingsStore store(QStringLiteral("\\Software\\Dudu Reduduz"));
        for (int i = 0; i < int(std::size(texts)); ++i)
            store.WriteString("Texts", QString::number(i), texts[i]);
        store.WriteInteger("Numbers", "Port", 25);
        store.WriteInteger("Numbers", "Negative", -7);
        store.WriteBool("Flags", "On", true);
        store.WriteBool("Flags", "Off", false);
    }
    SettingsStore store(QStringLiteral("\\Software\\Dudu Reduduz"));
    for (int i = 0; i < int(std::size(texts)); ++i) {
        SCOPED_TRACE(i);
        // The default "<default>" would show up if a value were lost; the last text expects an
        // empty string, so a stored empty value must count as present.
        EXPECT_EQ(store.ReadString("Texts", QString::number(i), "<default>"), texts[i]);
    }
    EXPECT_EQ(store.ReadInteger("Numbers", "Port", 0), 25);
    EXPECT_EQ(store.ReadInteger("Numbers", "Negative", 0), -7);
    EXPECT_TRUE(store.ReadBool("Flags", "On", false));
    EXPECT_FALSE(store.ReadBool("Flags", "Off", true));
}

// stored is what gets written before the reads, or nullptr for nothing; text, integer and boolean
// are the expected results of the three reads with the defaults named below.
struct ReadCase {
    const char* stored; // nullptr: no such value
    QString text;
    int integer;
    bool boolean;
    const char* why;
};

TEST_F(SettingsStoreTest, ReadingWithDefaults)
{
    // Defaults asked for: text "dflt", integer 60, Boolean true.
    const ReadCase cases[] = {
        {nullptr, "dflt", 60, true, "a missing value gives every default"},
        {"", "", 60, true, "an empty text is no number"},
        {" 42 ", " 42 ", 42, true, "blanks around a number do not count"},
        {"0", "0", 0, false, "0 is false"},
        {"5", "5", 5, true, "any other number is true"},
        {"true", "true", 60, true, "a word is no number, so the default holds"},
        {"12abc", "12abc", 60, true, "a number must be whole"},
        {"99999999999", "99999999999", 60, true, "a number beyond int is not one"},
    };
    // One file serves every case; erasing section S at the start of each pass removes the value
    // the previous case left behind.
    SettingsStore store(dir_.filePath("read.ini"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        store.EraseSection("S");
        if (c.stored)
            store.WriteString("S", "V", QString::fromUtf8(c.stored));
        EXPECT_EQ(store.ReadString("S", "V", "dflt"), c.text);
        EXPECT_EQ(store.ReadInteger("S", "V", 60), c.integer);
        // The Boolean follows the integer column: 0 gives false, any other whole number gives
        // true, and text that is not a number keeps the default, as with "true" and "12abc".
        EXPECT_EQ(store.ReadBool("S", "V", true), c.boolean);
    }
}

// Checks that names are stored without loss: slashes, a backslash, a percent sign, a literal %2F
// and an empty name must all come back as written.
TEST_F(SettingsStoreTest, AnyTextIsASectionOrKeyName)
{
    // The mail dialog keeps every subject as a key name.
    const QStringList names = {QStringLiteral("Протокол 12/26"), QStringLiteral("C:\\dir"), QStringLiteral("100%"),
                               QStringLiteral("%2F"), QString()};
    {
        SettingsStore store(QStringLiteral("\\Software\\Dudu Reduduz"));
        for (const QString& name : names)
            store.WriteString("EmailExport.RecentSubjects", name, QString());
        store.WriteString("a/b\\c", "k", "v");
    }
    SettingsStore store(QStringLiteral("\\Software\\Dudu Reduduz"));
    QStringList expected = names;
    expected.sort();
    // Both lists are sorted before the comparison, so the order in which ReadSection returns names
    // does not matter.
    QStringList read = store.ReadSection("EmailExport.RecentSubjects");
    read.sort();
    EXPECT_EQ(read, expected);
    for (const QString& name : names)
        EXPECT_TRUE(store.ValueExists("EmailExport.RecentSubjects", name)) << name.toStdString();
    EXPECT_TRUE(store.SectionExists("a/b\\c"));
    // "a/b\c" is a single section name, not a nesting: no section "a" appears.
    EXPECT_FALSE(store.SectionExists("a"));
    EXPECT_EQ(store.ReadString("a/b\\c", "k", ""), "v");
}

TEST_F(SettingsStoreTest, ErasingSectionsAndKeys)
{
    SettingsStore store(dir_.filePath("erase.ini"));
    store.WriteString("One", "a", "1");
    store.WriteString("One", "b", "2");
    store.WriteString("Two", "c", "3");
    // DeleteKey removes only key a; key b stays in section One until EraseSection removes the
    // whole section, and section Two is not touched.
    store.DeleteKey("One", "a");
    EXPECT_EQ(store.ReadSection("One"), QStringList{"b"});
    store.EraseSection("One");
    EXPECT_FALSE(store.SectionExists("One"));
    EXPECT_TRUE(store.ValueExists("Two", "c"));
}

TEST_F(SettingsStoreTest, HandWrittenIniFile)
{
    const QString path = dir_.filePath("hand.ini");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Written by hand without any quoting, so the unquoted comma in "0,2" has to come back as the
    // whole text.
    file.write("[Export]\nRatio=0,2\nName=plain\n");
    file.close();
    SettingsStore store(path);
    EXPECT_EQ(store.ReadString("Export", "Ratio", ""), "0,2");
    EXPECT_EQ(store.ReadString("Export", "Name", ""), "plain");
}

TEST_F(SettingsStoreTest, FailuresAreReported)
{
    // An empty name is rejected as soon as the store is constructed.
    EXPECT_THROW(SettingsStore{QString()}, Exception);

    // A file where the store's folder would have to be.
    QFile blocker(dir_.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Constructing the store still succeeds even though its folder cannot exist; the failure only
    // surfaces at the first write below.
    SettingsStore store(dir_.filePath("blocker/settings.ini"));
    EXPECT_THROW(store.WriteString("S", "V", "x"), Exception);
}

} // namespace
