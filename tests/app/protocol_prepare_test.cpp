/*
 * Prepares the protocol template against a data file and checks the pages it produces. The
 * Protocol fixture registers engine services, loads the template, connects a ProtocolValues
 * provider, and records each text object's design text by name before any run. The tests then call
 * PrepareReport and compare the first preview page's texts with that record. bracketNames and
 * expectedText expand the brackets independently of the report. Further tests check three things:
 * keys the page never names do not leak into the output, only the fixed text remains without a
 * data file, and the saved prepared file is well-formed XML that reloads and resaves byte for
 * byte.
 */
#include "app/protocol_template.h"
#include "app/protocol_values.h"
#include "engine/engine_services.h"
#include "engine/preview_pages.h"
#include "report/memo_view.h"
#include "report/report.h"
#include "report/report_page.h"

#include <QBuffer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

// The example data file, found by joining the VANTOR_SOURCE_DIR literal with a relative path at
// compile time; the tests rely on its keys, such as K8min.
const QString kExample = QStringLiteral(VANTOR_SOURCE_DIR "/examples/VantorProtocol.ini");

// The names in brackets of a text, in order.
QStringList bracketNames(const QString& text)
{
    QStringList names;
    // Captures what lies between a '[' and the next ']' when no bracket is inside: "a [X] b [Y]"
    // gives X then Y, "[[A]]" gives A, and "[]" gives an empty name; static so the pattern is
    // compiled once.
    static const QRegularExpression bracket(QStringLiteral("\\[([^\\[\\]]*)\\]"));
    for (auto it = bracket.globalMatch(text); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

// What a text object of the protocol should print: every bracket replaced by
// the provider's answer for its name, worked out here without the report.
QString expectedText(QString text, const ProtocolValues& values)
{
    // Each name is replaced at every occurrence, using the same provider the report uses and its
    // toString form, so a name listed twice finds nothing left to replace the second time.
    for (const QString& name : bracketNames(text))
        text.replace(QLatin1Char('[') + name + QLatin1Char(']'), values.Value(name).toString());
    // A text object stores lines: an expansion that leaves nothing leaves no line.
    TfrxMemoView lines;
    lines.SetText(text);
    return lines.Text();
}

// Fixture shared by the tests: members are built in declaration order, so values already holds the
// data file path when the constructor body connects it to report.
struct Protocol {
    TfrxReport report;
    ProtocolValues values;
    std::map<QString, QString> designTexts; // object name -> text with brackets

    explicit Protocol(const QString& dataFile) : values(dataFile)
    {
        // Services are registered first, then the template is loaded, then the provider is
        // connected; the snapshot below is taken before any PrepareReport, so it records texts
        // with their brackets.
        RegisterEngineServices();
        report.EngineOptions().NewSilentMode = simSilent;
        LoadReportTemplate(report, QString());
        ConnectProtocolValues(report, values);
        // Only memo-derived objects are recorded, keyed by Name; a repeated name would keep the
        // last text seen, and the tests' size checks compare against this map.
        for (TfrxComponent* c : report.AllObjects())
            if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(c))
                designTexts[memo->Name()] = memo->Text();
    }

    // Reads the texts off the first prepared page only, keyed by name like designTexts so the two
    // maps compare directly; it must follow a successful PrepareReport, since Page(0) is taken
    // without checking Count.
    std::map<QString, QString> preparedTexts()
    {
        std::map<QString, QString> texts;
        TfrxReportPage* page = report.PreviewPages()->Page(0);
        for (TfrxComponent* c : page->AllObjects())
            if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(c))
                texts[memo->Name()] = memo->Text();
        return texts;
    }
};

TEST(ProtocolPrepare, EveryBracketCarriesTheDataFileText)
{
    Protocol p(kExample);
    // On failure the report's collected errors are printed one per line.
    ASSERT_TRUE(p.report.PrepareReport()) << p.report.Errors.Items().join(u'\n').toStdString();
    ASSERT_EQ(p.report.PreviewPages()->Count(), 1);
    const auto prepared = p.preparedTexts();
    // 69 is the number of text objects on the main page, as the template tests also check; equal
    // sizes mean preparation lost or added none.
    EXPECT_EQ(prepared.size(), 69u);
    EXPECT_EQ(prepared.size(), p.designTexts.size());
    bool meterEight = false;
    for (const auto& [name, design] : p.designTexts) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(prepared.count(name));
        // Comparing with expectedText checks both that each bracket became the provider's answer
        // and that nothing else in the text changed.
        EXPECT_EQ(prepared.at(name), expectedText(design, p.values));
        EXPECT_FALSE(prepared.at(name).contains(QLatin1Char('[')));
        // Records whether any design text names K8min, so the check after the loop fails if the
        // template stops showing the eighth meter.
        meterEight = meterEight || design.contains(QStringLiteral("[K8min]"));
    }
    EXPECT_TRUE(meterEight) << "the template prints the eighth meter";
    EXPECT_NE(prepared.size(), 0u);
    // The design comes back unchanged after the run.
    for (TfrxComponent* c : p.report.AllObjects())
        if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(c))
            EXPECT_EQ(memo->Text(), p.designTexts[memo->Name()]);
}

TEST(ProtocolPrepare, KeysThePageDoesNotUseAppearNowhere)
{
    Protocol p(kExample);
    ASSERT_TRUE(p.report.PrepareReport());
    // Used names are uppercased because the provider matches names without case: a key spelled
    // Temper in the file counts as used when the page says [TEMPER].
    QStringList used;
    for (const auto& [name, text] : p.designTexts)
        for (const QString& key : bracketNames(text))
            used << key.toUpper();
    QStringList usedValues;
    for (const QString& key : used)
        usedValues << p.values.Value(key).toString();
    const auto prepared = p.preparedTexts();
    QString everything;
    // All prepared texts joined with newlines, so each value is searched for across every object
    // at once.
    for (const auto& [name, text] : prepared)
        everything += text + QLatin1Char('\n');

    // The key names of the example file are ASCII, whatever its text encoding.
    QFile file(kExample);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList keys;
    // Raw lines are split at '\n'; the key is whatever precedes the first '=', trimmed of
    // surrounding blanks, and lines starting with ';' are comments and skipped.
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.contains('=') && !line.startsWith(';'))
            keys << QString::fromLatin1(line.left(line.indexOf('='))).trimmed();
    int unusedChecked = 0;
    for (const QString& key : keys) {
        if (used.contains(key.toUpper()))
            continue;
        // Example: if a used key prints "3,0 м3/ч" and an unused key holds "3", the unused one is
        // skipped because its text occurs inside a used value; empty values are skipped because
        // every text contains the empty string.
        const QString value = p.values.Value(key).toString();
        // A value that some used key shares proves nothing either way.
        if (value.isEmpty() || std::any_of(usedValues.begin(), usedValues.end(),
                                           [&](const QString& v) { return v.contains(value); }))
            continue;
        SCOPED_TRACE(key.toStdString());
        EXPECT_FALSE(everything.contains(value));
        ++unusedChecked;
    }
    // Guards against a vacuous pass: if every unused key were skipped, nothing would have been
    // checked.
    EXPECT_GT(unusedChecked, 0) << "the example file has keys the page does not use";
}

TEST(ProtocolPrepare, WithoutDataFileOnlyFixedTextsRemain)
{
    QTemporaryDir dir;
    // The directory exists but the file in it does not, so the provider has no data to read.
    Protocol p(dir.filePath(QStringLiteral("missing.ini")));
    ASSERT_TRUE(p.report.PrepareReport());
    const auto prepared = p.preparedTexts();
    ASSERT_EQ(prepared.size(), p.designTexts.size());
    for (const auto& [name, design] : p.designTexts) {
        SCOPED_TRACE(name.toStdString());
        QString fixed = design;
        // Brackets are removed rather than replaced, since without a file every name is answered
        // with empty text.
        for (const QString& key : bracketNames(design))
            fixed.replace(QLatin1Char('[') + key + QLatin1Char(']'), QString());
        // An object whose whole text was a name prints nothing at all.
        const QString crlf = QStringLiteral("\r\n");
        // Trailing CRLFs are dropped on both sides: a design "A\r\n[B]" becomes "A\r\n" and then
        // "A", while the prepared object, which keeps no empty last line, may end without one.
        while (fixed.endsWith(crlf))
            fixed.chop(2);
        QString text = prepared.at(name);
        while (text.endsWith(crlf))
            text.chop(2);
        EXPECT_EQ(text, fixed);
    }
}

TEST(ProtocolPrepare, PreparedFileIsWellFormedAndRoundTrips)
{
    Protocol p(kExample);
    ASSERT_TRUE(p.report.PrepareReport());
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("protocol.fp3"));
    p.report.PreviewPages()->SaveToFile(first);

    QProcess lint;
    // xmllint with --noout prints nothing on success and exits 0 only for well-formed XML; its
    // stderr is shown on failure.
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), first});
    // Waits up to 30 s; if xmllint cannot be started, waitForFinished returns false and the test
    // stops here.
    ASSERT_TRUE(lint.waitForFinished(30000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();

    TfrxReport other;
    // The file is loaded into the pages of a separate, freshly built report, not the one that
    // prepared it.
    TfrxPreviewPages loaded(&other);
    ASSERT_TRUE(loaded.LoadFromFile(first, true));
    EXPECT_EQ(loaded.Count(), 1);
    const QString second = dir.filePath(QStringLiteral("again.fp3"));
    loaded.SaveToFile(second);
    QFile a(first), b(second);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    const QByteArray firstBytes = a.readAll(), secondBytes = b.readAll();
    // Saving, loading and saving again must give identical bytes, so loading keeps everything that
    // saving writes.
    EXPECT_EQ(firstBytes, secondBytes);
    // On a mismatch both byte streams are written to fixed paths for inspection; the bytes are
    // written only if both files open.
    if (firstBytes != secondBytes) {
        QFile keep(QStringLiteral("/tmp/eng/first.fp3")), again(QStringLiteral("/tmp/eng/second.fp3"));
        if (keep.open(QIODevice::WriteOnly) && again.open(QIODevice::WriteOnly)) {
            keep.write(firstBytes);
            again.write(secondBytes);
        }
    }
}

} // namespace
