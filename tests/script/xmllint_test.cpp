// The grammar files and the intermediate programs written from them are
// well-formed XML as an outside reader sees it.
#include "script/il_parser.h"
#include "script/script.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// xmllint's verdict and complaints for one file.
std::pair<int, std::string> xmllint(const QString& xmllintPath, const QString& file)
{
    // xmllint with --noout parses the file without echoing it back. A well-formed file gives exit
    // code 0, and each complaint goes to standard error, which is returned for the failure
    // message.
    QProcess p;
    p.start(xmllintPath, {QStringLiteral("--noout"), file});
    p.waitForFinished(60000);
    return {p.exitCode(), p.readAllStandardError().toStdString()};
}

} // namespace

TEST(XmlLint, GrammarFilesAndIntermediateProgramsAreWellFormed)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (tool.isEmpty())
        GTEST_SKIP() << "xmllint is not installed";

    const QDir grammars(QStringLiteral(VANTOR_SOURCE_DIR "/script/grammars"));
    const QStringList files = grammars.entryList({QStringLiteral("*.xml")});
    // Four grammars are expected, one for each language in the table below; the count keeps the
    // loop from passing with no files at all if the folder is empty or moved.
    EXPECT_EQ(files.size(), 4);
    for (const QString& f : files) {
        SCOPED_TRACE(f.toStdString());
        const auto [code, complaints] = xmllint(tool, grammars.filePath(f));
        EXPECT_EQ(code, 0) << complaints;
    }

    const QString samples = QStringLiteral(VANTOR_TEST_DATA "/script/samples/");
    const struct {
        const char* language;
        const char* file;
    } programs[] = {
        {"D++Ivoror", "all_forms.dpp"},
        {"PascalScript", "all_forms.pas"},
        {"DaderOzovoz", "all_forms.vb"},
        {"JScript", "all_forms.js"},
    };
    QTemporaryDir out;
    for (const auto& p : programs) {
        SCOPED_TRACE(p.file);
        QFile source(samples + QLatin1String(p.file));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        TfsScript script;
        script.SyntaxType = QString::fromLatin1(p.language);
        script.IncludePath = QStringList{samples};
        // Carriage returns are removed before splitting, so a sample saved with CRLF endings gives
        // the same lines as one saved with LF.
        script.Lines = QString::fromUtf8(source.readAll()).remove(u'\r').split(u'\n');
        TfsILParser parser(&script);
        parser.LoadGrammar(script.SyntaxType);
        // ASSERT returns from the whole test, so a program that fails to build leaves the later
        // ones in the table unchecked.
        ASSERT_TRUE(parser.BuildIntermediate(script.Text())) << script.ErrorMsg.toStdString();

        // Names such as all_forms.dpp.il.xml keep the four dumps apart inside the one temporary
        // folder.
        const QString il = out.filePath(QLatin1String(p.file) + QStringLiteral(".il.xml"));
        QFile dump(il);
        ASSERT_TRUE(dump.open(QIODevice::WriteOnly));
        dump.write(parser.ILDocument().SaveToText().toUtf8());
        // Closing flushes the bytes to disk before xmllint, a separate process, reads the file.
        dump.close();
        const auto [code, complaints] = xmllint(tool, il);
        EXPECT_EQ(code, 0) << complaints;
    }
}
