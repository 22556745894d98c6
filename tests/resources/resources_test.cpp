/*
 * Checks the resource text table in two forms: the process-wide Resources() table built from the
 * embedded XML texts, and separate TfrxResources tables filled through AddText, LoadFromText or
 * LoadFromStream. Two helpers feed the loads. One wraps given StrRes children in a Resources
 * document with a chosen CodePage, and the other loads a text file from the source tree into a new
 * table. The tests pin lookups by number and by key, keys absent from the built-in texts, entry
 * counts, quoted texts, double unescaping, the leading exclamation mark, case-insensitive
 * replacing keys, failed loads that change nothing, code-page output, load hooks, the language
 * list and help without a help file. A last test hands the three built-in texts to xmllint when
 * that tool is installed.
 */
#include "resources/resources.h"

#include "core/exception.h"
#include "core/xml/xml_exception.h"
#include "platform/app_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QProcess>
#include <QStandardPaths>

#include <memory>

namespace {

// Builds a utf-8, XML 1.1 document whose Resources root carries the given CodePage attribute, 1251
// by default, around the given StrRes children. The bad-text cases pass "cyrillic" and "4242"
// through the second argument to reach the code-page checks.
QByteArray resourceText(const QByteArray& children, const QByteArray& codePage = "1251")
{
    // The declaration comes first in the document; one bad-text case leaves it out and expects the
    // load to be refused.
    return "<?xml version=\"1.1\" encoding=\"utf-8\"?>\n<Resources CodePage=\"" + codePage + "\">\n"
        + children + "</Resources>\n";
}

// VANTOR_SOURCE_DIR must expand to a string literal, because it is joined to the folder literal by
// adjacent-literal concatenation; the texts are therefore read from the source tree.
QString sourceText(const char* file)
{
    return QStringLiteral(VANTOR_SOURCE_DIR "/resources/texts/") + QLatin1String(file);
}

// Uses EXPECT rather than ASSERT because gtest's fatal assertions only work in functions returning
// void. The helper therefore still returns a table after a failed open, and the caller goes on to
// report its own mismatches.
std::unique_ptr<TfrxResources> loadedFrom(const char* file)
{
    QFile f(sourceText(file));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(f.fileName());
    auto table = std::make_unique<TfrxResources>();
    table->LoadFromStream(f);
    return table;
}

} // namespace

// An id is looked up as its decimal text: GetText("101") must give the same code-page bytes as
// GetTextById(101), and GetById gives the decoded Unicode text.
TEST(Resources, LooksUpNumbersAsTheirDecimalText)
{
    // "Печать" in code page 1251, written out so the conversion itself is pinned.
    EXPECT_EQ(Resources().GetTextById(101), QByteArray("\xCF\xE5\xF7\xE0\xF2\xFC"));
    EXPECT_EQ(Resources().GetById(101), QStringLiteral("Печать"));
    EXPECT_EQ(Resources().GetText(QStringLiteral("101")), Resources().GetTextById(101));
}

// Each key here is missing from the process-wide table, and both lookups hand it back unchanged:
// Get as the key text and GetText as its Latin-1 bytes, with no mark or placeholder added.
TEST(Resources, KeysTheBuiltInTextsLeaveOutLookUpAsThemselves)
{
    const char* keys[] = {"5000", "5001", "Invalid password", "clDecryptError", "obBand", "obChBox", "obDMPCmd",
        "obDMPLine", "obDMPText", "obDataBand", "obDataPage", "obDlgPage", "obLine", "obPicture", "obRepPage",
        "obReport", "obShape", "obSubRep", "obSysText", "obText", "prDupl", "prInvProp"};
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(Resources().Contains(QString::fromLatin1(key)));
        EXPECT_EQ(Resources().Get(QString::fromLatin1(key)), QString::fromLatin1(key));
        EXPECT_EQ(Resources().GetText(QString::fromLatin1(key)), QByteArray(key));
    }
}

// A key mistyped in the code would show the operator the key instead of the
// text; every key the program looks up by name must be in the table, but for
// those the built-in texts leave out on purpose (see above).
TEST(Resources, EveryKeyTheProgramLooksUpIsInTheTable)
{
    // These four keys are looked up by the program but are expected to be missing; each of them
    // also appears in the 22-key list of the test above.
    const QSet<QString> leftOut = {QStringLiteral("Invalid password"), QStringLiteral("obReport"),
                                   QStringLiteral("prDupl"), QStringLiteral("prInvProp")};
    // Only matches the literal form Resources().Get or Resources().GetText with a QStringLiteral
    // argument, capturing the key up to its closing quote. For example,
    // Resources().Get(QStringLiteral("mbError")) yields mbError, while lookups through a variable,
    // GetById or another table are not seen.
    const QRegularExpression lookUp(QStringLiteral(R"re(Resources\(\)\.Get(?:Text)?\(QStringLiteral\("([^"]+)"\)\))re"));
    int keys = 0;
    // Only these folders are searched, recursively, and only .cpp files in them, so a lookup
    // written in a header is not checked.
    for (const char* folder : {"app", "core", "platform", "text", "script", "report", "engine", "preview", "printing",
                               "export", "mail"}) {
        QDirIterator files(QStringLiteral(VANTOR_SOURCE_DIR "/") + QLatin1String(folder), {QStringLiteral("*.cpp")},
                           QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            // An unreadable file stops the whole test, not just this folder.
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            const QString code = QString::fromUtf8(file.readAll());
            // globalMatch walks every non-overlapping match in the file, so a file with several
            // lookups counts each one.
            for (auto match = lookUp.globalMatch(code); match.hasNext();) {
                const QString key = match.next().captured(1);
                ++keys;
                if (!leftOut.contains(key)) {
                    EXPECT_TRUE(Resources().Contains(key)) << key.toStdString() << " in " << file.fileName().toStdString();
                }
            }
        }
    }
    // Without this floor, a pattern that matched nothing would let the loop pass with no key
    // checked.
    EXPECT_GT(keys, 50) << "the look-ups are found at all";
}

TEST(Resources, BuiltInTextsHoldTheListedKeySets)
{
    const auto general = loadedFrom("main.xml");
    const auto exports = loadedFrom("export.xml");
    const auto program = loadedFrom("program.xml");
    // Adding or dropping an entry in main.xml or export.xml changes these counts; program.xml's
    // count is read rather than pinned and only used in the sum below.
    EXPECT_EQ(general->Count(), 227);
    EXPECT_EQ(exports->Count(), 247);
    EXPECT_EQ(general->CodePage(), 1251);
    EXPECT_EQ(exports->CodePage(), 1251);
    EXPECT_EQ(program->CodePage(), 1251);
    // No key is in two texts, so the process-wide table holds every entry of each.
    EXPECT_EQ(Resources().Count(), 227 + 247 + program->Count());
}

// Each case names a key, its exact text written as UTF-8, and the reason it is pinned, which
// appears in the failure trace. Texts are compared whole, so blanks count: clFirstPass must end in
// one blank, and 8302 must have one blank before its word and two after it.
TEST(Resources, QuotedTextsAreExact)
{
    struct Quoted { const char* key; const char* text; const char* why; };
    const Quoted cases[] = {
        {"1", "ОК", "OK button of every dialog"},
        {"2", "Отмена", "Cancel button of every dialog"},
        {"9", "Введите номера и/или диапазоны страниц, разделенные запятыми. Например, 1,3,5-12", "page range hint"},
        {"100", "Предварительный просмотр", "preview window caption"},
        {"119", "Масштаб", "zoom box hint"},
        {"133", "Редактировать страницу", "edit button hint"},
        {"142", "Номер страницы", "page box hint"},
        {"152", "Отослать по E-mail", "quick mail button hint"},
        {"zmWholePage", "Страница целиком", "last zoom box entry"},
        {"216", "Дуплекс", "print dialog skips 215"},
        {"pmJoin", "Объединять маленькие страницы", "print mode list"},
        {"poReverse", "Обратный (9-1)", "page order list"},
        {"304", "Искать с начала", "search dialog"},
        {"414", "Применить ко всем страницам", "page settings"},
        {"507", "Печать в файл", "print-to-file dialog title"},
        {"510", "Файл печати (*.prn)|*.prn", "print-to-file filter keeps its bar"},
        {"mbError", "Ошибка", "error box caption"},
        {"xrCantFindClass", "Не удалось найти класс", "reader error"},
        {"prVirtual", "Виртуальный", "printer of a machine without printers"},
        {"prCustom", "Пользовательский", "custom paper entry"},
        {"uInch", "in", "unit label stays Latin"},
        {"SLangNotFound", "Язык '%s' не найден", "script message keeps its apostrophes"},
        {"SEventError", "Обработчик события должен быть процедурой", "script message"},
        {"clCantRen", "Невозможно переименовать %s, объект был объявлен в родительском отчёте", "keeps ё"},
        {"clCirRefNotAllow", "Circular child reference is not allowed", "an English message"},
        {"clErrorInExp", "Error in Calc expression:", "no trailing blank: the expression follows directly"},
        {"clUnknownVar", "Неизвестная переменная или поле БД:", "error list entry"},
        {"clScrError", "Ошибка в скрипте %s: %s", "two placeholders"},
        {"clErrors", "Были обнаружены следующие ошибки:", "error list heading"},
        {"clFirstPass", "Первый проход: страница ", "trailing blank: the status shows two before the number"},
        {"clPageOf", "Страница %d из %d", "status bar page position"},
        {"prRunningFirst", "Первый проход: страница %d", "progress text"},
        {"enBandPos", "Неправильно расположен бэнд:", "engine check"},
        {"600", "Раскрыть все", "outline menu"},
        {"PDFexport", "Документ PDF", "export menu entry"},
        {"TextExport", "Текстовый файл (prn)", "export menu entry"},
        {"8707", "Файл Adobe PDF (*.pdf)|*.pdf", "save dialog filter"},
        {"8010", ".xlsx", "extension: the native workbook is written as .xlsx"},
        {"8302", " Опции  ", "group caption keeps one blank before and two after"},
        {"8316", "Only with OEM codepage", "an English hint"},
        {"8322", "Страница", "sheet names of the spreadsheet export"},
        {"8923", "С уважением", "signature builder"},
        {"8924", "Отправка письма на", "mail progress"},
        {"8954", "Нет", "page header choice"},
        {"9004", "Использовать печать на родителе", "split choice"},
        {"9155", "Линии сетки", "the one quoted key of 9151-9184"},
        {"ReduduzReportFile", "Reduduz Report файл", "last mail format entry"},
        {"GifexportFilter", "Рисунок Gif (*.gif)|*.gif", "filter key with its own spelling"},
        {"ODSExportFilter", "Open Document Таблица (*.ods)|*.ods", "OpenDocument filter"},
        {"ProgressWait", "Подождите, пожалуйста", "matrix progress"},
        {"expMtm", "Timeout expired", "mail time-out"},
        {"expMailAddr", "Address or addresses delimited by comma", "mail address hint"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + ": " + c.why);
        EXPECT_TRUE(Resources().Contains(QString::fromLatin1(c.key)));
        // Get returns the stored Unicode text, so the expected value is decoded from the UTF-8
        // literal rather than compared as code-page bytes.
        EXPECT_EQ(Resources().Get(QString::fromLatin1(c.key)), QString::fromUtf8(c.text));
    }
}

// The Text attribute is escaped twice. The XML parser turns &#38;#60; into &#60;, and the table's
// own second pass turns that into <; likewise &#38;amp; becomes &amp; and then &, giving <b> & "
// in the end.
TEST(Resources, MarkupCharactersSurviveTheDoubleEscaping)
{
    // A quote inside a built-in text comes out as a plain double quote.
    EXPECT_EQ(Resources().Get(QStringLiteral("clDSNotExist")), QStringLiteral("Набор данных \"%s\" не найден"));

    TfrxResources table;
    table.LoadFromText(resourceText("<StrRes Name=\"k\" Text=\"&#38;#60;b&#38;#62; &#38;amp; &#38;#34;\"/>\n"));
    EXPECT_EQ(table.Get(QStringLiteral("k")), QStringLiteral("<b> & \""));
}

// Each stored text replaces the previous one under key k, so every case reads back only what it
// just stored.
TEST(Resources, LeadingExclamationMarkIsDroppedOnce)
{
    struct Bang { const char* stored; const char* shown; const char* why; };
    const Bang cases[] = {
        {"!Text", "Text", "one mark is removed"},
        {"!!Text", "!Text", "only the first of two marks goes"},
        {"Text!", "Text!", "a mark elsewhere stays"},
        {"!", "", "a lone mark leaves nothing"},
    };
    TfrxResources table;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The mark is dropped at lookup rather than when the text is stored, because both Get and
        // GetText return the shown form.
        table.AddText(QStringLiteral("k"), QString::fromLatin1(c.stored));
        EXPECT_EQ(table.Get(QStringLiteral("k")), QString::fromLatin1(c.shown));
        EXPECT_EQ(table.GetText(QStringLiteral("k")), QByteArray(c.shown));
    }
    // A missing key is returned as it is, mark included.
    EXPECT_EQ(table.Get(QStringLiteral("!absent")), QStringLiteral("!absent"));
    EXPECT_EQ(table.GetText(QStringLiteral("!absent")), QByteArray("!absent"));
}

// Keys differing only in letter case name one entry: the second AddText replaces "a" with "b", the
// count stays 1, and any casing finds "b".
TEST(Resources, KeysIgnoreLetterCaseAndLaterTextsReplace)
{
    TfrxResources table;
    table.AddText(QStringLiteral("ClPageOf"), QStringLiteral("a"));
    table.AddText(QStringLiteral("clpageof"), QStringLiteral("b"));
    EXPECT_EQ(table.Count(), 1);
    EXPECT_EQ(table.Get(QStringLiteral("CLPAGEOF")), QStringLiteral("b"));

    table.AddText(QStringLiteral("1"), QStringLiteral("old"));
    table.AddText(QStringLiteral("keep"), QStringLiteral("kept"));
    // A load merges into the existing entries rather than clearing them. It replaces key 1 and
    // CLPAGEOF (the same key as clpageof), keeps keep, and so leaves three entries.
    table.LoadFromText(resourceText("<StrRes Name=\"1\" Text=\"new\"/>\n<StrRes Name=\"CLPAGEOF\" Text=\"c\"/>\n"));
    EXPECT_EQ(table.Count(), 3);
    EXPECT_EQ(table.Get(QStringLiteral("1")), QStringLiteral("new"));
    EXPECT_EQ(table.Get(QStringLiteral("clPageOf")), QStringLiteral("c"));
    EXPECT_EQ(table.Get(QStringLiteral("keep")), QStringLiteral("kept"));
}

// A root named other than Resources yields no entries, and its CodePage of 866 is not taken
// either, so CodePage stays 0. Under a Resources root, children other than StrRes are skipped.
TEST(Resources, OnlyStrResChildrenOfAResourcesRootCount)
{
    TfrxResources table;
    table.LoadFromText("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Strings CodePage=\"866\">"
                       "<StrRes Name=\"k\" Text=\"v\"/></Strings>");
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(table.CodePage(), 0);

    table.LoadFromText(resourceText("<Other Name=\"x\" Text=\"y\"/><StrRes Name=\"k\" Text=\"v\"/>"));
    EXPECT_EQ(table.Count(), 1);
    EXPECT_FALSE(table.Contains(QStringLiteral("x")));
}

// A failed load must leave the table exactly as it was: the one entry added before, CodePage still
// 0, and no hook run. The hook runs once when AddLoadHook registers it, so a count of 1 means the
// failed load did not run it.
TEST(Resources, BadTextsRaiseAndChangeNothing)
{
    struct Bad { QByteArray text; const char* why; };
    // In the third case the first StrRes is valid and only the second fails, so the case also
    // shows that a partial load is not kept.
    const Bad cases[] = {
        {"<Resources CodePage=\"1251\"><StrRes Name=\"k\" Text=\"v\"/></Resources>", "no declaration"},
        {resourceText("<StrRes Name=\"k\" Text=\"v\"/></Other>"), "mismatched end tag"},
        {resourceText("<StrRes Name=\"k\" Text=\"v\"/><StrRes Name=\"j\" Text=\"&#38;#12a;\"/>"),
            "the second unescaping meets a reference that is not a number"},
        {resourceText("<StrRes Name=\"k\" Text=\"v\"/>", "cyrillic"), "code page is not a number"},
        {resourceText("<StrRes Name=\"k\" Text=\"v\"/>", "4242"), "code page that does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TfrxResources table;
        table.AddText(QStringLiteral("k"), QStringLiteral("before"));
        int hookRuns = 0;
        table.AddLoadHook([&](const TfrxResources&) { ++hookRuns; });
        // Each case is constructed fresh, so earlier cases cannot leave state behind.
        EXPECT_THROW(table.LoadFromText(c.text), Exception);
        EXPECT_EQ(table.Count(), 1);
        EXPECT_EQ(table.Get(QStringLiteral("k")), QStringLiteral("before"));
        EXPECT_EQ(table.CodePage(), 0);
        EXPECT_EQ(hookRuns, 1) << "only the run on registration";
    }
    TfrxResources table;
    // Beyond the Exception the loop accepts, a mismatched end tag must raise this more specific
    // type.
    EXPECT_THROW(table.LoadFromText(resourceText("<StrRes Name=\"k\" Text=\"v\"/></Other>")), TfrxInvalidXMLException);
}

// The declared code page decides only the bytes GetText gives. Get keeps the full Unicode text,
// including a character the code page cannot hold.
TEST(Resources, TextsComeOutInTheDeclaredCodePage)
{
    TfrxResources table;
    table.LoadFromText(resourceText("<StrRes Name=\"k\" Text=\"Ёж №1 中\"/>", "866"));
    // CodePage reports the number read from the CodePage attribute of the loaded document.
    EXPECT_EQ(table.CodePage(), 866);
    EXPECT_EQ(table.Get(QStringLiteral("k")), QStringLiteral("Ёж №1 中"));
    EXPECT_EQ(table.GetText(QStringLiteral("k")), QByteArray("\xF0\xA6 \xFC" "1 ?"))
        << "866 places Ё, ж and № elsewhere than 1251 and lacks the Han character";
}

// The hook runs once on registration, when the empty table returns the key itself, and then after
// each of the two loads. That gives three values in that order.
TEST(Resources, LoadHooksSeeEveryLoad)
{
    TfrxResources table;
    QStringList seen;
    table.AddLoadHook([&](const TfrxResources& t) { seen.append(t.Get(QStringLiteral("SIdUndeclared"))); });
    table.LoadFromText(resourceText("<StrRes Name=\"SIdUndeclared\" Text=\"Необъявленный идентификатор: \"/>"));
    table.LoadFromText(resourceText("<StrRes Name=\"SIdUndeclared\" Text=\"Undeclared identifier: \"/>"));
    EXPECT_EQ(seen, QStringList({QStringLiteral("SIdUndeclared"), QStringLiteral("Необъявленный идентификатор: "),
                        QStringLiteral("Undeclared identifier: ")}));
}

// The files are created in the program's own folder before the table is built and removed before
// Languages is asked. The expected list is English then Russian although RUSSIAN.frc was created
// first, with names in capitalised form whatever their case on disk, and german.txt left out for
// its extension.
TEST(Resources, LanguagesAreTheFrcFilesBesideTheProgram)
{
    const QString folder = applicationFolder();
    const QStringList files = {folder + QStringLiteral("RUSSIAN.frc"), folder + QStringLiteral("english.FRC"),
        folder + QStringLiteral("german.txt")};
    for (const QString& name : files) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(name);
    }
    // Because the files are removed before Languages is called, the list must be the one found
    // when this table was constructed.
    const TfrxResources table;
    for (const QString& name : files)
        QFile::remove(name);
    EXPECT_EQ(table.Languages(), QStringList({QStringLiteral("English"), QStringLiteral("Russian")}));
}

// The ASSERT stops the test if a help file happens to exist, since ShowHelp's result is only
// pinned for the case with none, where it must return false.
TEST(Resources, HelpDoesNothingWithoutTheHelpFile)
{
    ASSERT_FALSE(QFile::exists(Resources().HelpFile()));
    EXPECT_FALSE(Resources().ShowHelp(QStringLiteral("TfrxPreviewForm")));
}

// Runs the outside checker on the embedded texts; skipped where xmllint is not installed.
TEST(ResourcesExternal, BuiltInTextsAreWellFormedXml)
{
    // findExecutable searches the PATH and returns an empty string when the tool is absent, which
    // turns the test into a skip rather than a failure.
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (xmllint.isEmpty())
        GTEST_SKIP() << "xmllint is not installed";
    for (const char* file : {"main.xml", "export.xml", "program.xml"}) {
        SCOPED_TRACE(file);
        QProcess run;
        // --noout makes xmllint only parse the file and report errors, without echoing the
        // document.
        run.start(xmllint, {QStringLiteral("--noout"), sourceText(file)});
        // Waits up to 30 seconds per file; a timeout ends the whole test at that file.
        ASSERT_TRUE(run.waitForFinished(30000));
        // A non-zero exit code means the file is not well-formed; xmllint's error output is
        // attached to the failure.
        EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().constData();
    }
}
