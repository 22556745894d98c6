// scriptrun: compiles a script file or text in one of the script languages
// and runs it, or prints its intermediate program, or the compile error with
// its position. The engine is checked against other compilers through it.
#include "core/codepage.h"
#include "core/exception.h"
#include "script/il_parser.h"
#include "script/language_registry.h"
#include "script/class_members.h"
#include "script/script.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

void print(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

int usage(const QString& problem = {})
{
    if (!problem.isEmpty())
        print(stderr, QStringLiteral("scriptrun: %1\n").arg(problem));
    print(stderr, QStringLiteral(
        "usage: scriptrun --lang LANGUAGE [--dump-il] [-I DIR]... (FILE | --code TEXT)\n"
        "  LANGUAGE is one of: %1\n"
        "  runs the main block, where Print(Value) writes the value on a line of\n"
        "  its own; prints the intermediate program instead with --dump-il.\n"
        "  A compile error goes to standard error as UNIT:LINE:COLUMN: MESSAGE,\n"
        "  a run-time error as UNIT: MESSAGE; both exit with 1.\n")
        .arg(LanguageNames().join(QStringLiteral(", "))));
    return kExitUsage;
}

// Script files are read as the report reads its script lines: UTF-8 when the
// bytes are valid UTF-8, the ANSI code page otherwise.
QStringList splitLines(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);

    QString language;
    QString file;
    QString code;
    bool haveCode = false;
    bool dumpIL = false;
    QStringList includePath{QString()};
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == u"--lang" || a == u"-l") {
            if (++i >= args.size())
                return usage(QStringLiteral("--lang needs a language name"));
            language = args[i];
        } else if (a == u"--dump-il") {
            dumpIL = true;
        } else if (a == u"--code" || a == u"-e") {
            if (++i >= args.size())
                return usage(QStringLiteral("--code needs a script text"));
            code = args[i];
            haveCode = true;
        } else if (a == u"-I") {
            if (++i >= args.size())
                return usage(QStringLiteral("-I needs a folder"));
            includePath << args[i];
        } else if (a == u"--help" || a == u"-h") {
            usage();
            return kExitOk;
        } else if (a.startsWith(u'-') && a.size() > 1) {
            return usage(QStringLiteral("unknown option %1").arg(a));
        } else if (file.isEmpty()) {
            file = a;
        } else {
            return usage(QStringLiteral("only one script file may be given"));
        }
    }
    if (language.isEmpty())
        return usage(QStringLiteral("no language given"));
    if (haveCode == !file.isEmpty())
        return usage(QStringLiteral("give either a script file or --code"));

    TfsScript script;
    script.SyntaxType = language;
    script.IncludePath = includePath;
    if (haveCode) {
        script.Lines = splitLines(code);
    } else {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            print(stderr, QStringLiteral("scriptrun: cannot read %1: %2\n").arg(file, f.errorString()));
            return kExitFailed;
        }
        QByteArray bytes = f.readAll();
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        script.Lines = splitLines(IsValidUtf8(bytes) ? QString::fromUtf8(bytes) : ToUnicode(bytes, AnsiCodePage));
    }

    TfsILParser parser(&script);
    try {
        parser.LoadGrammar(language);
    } catch (const Exception& e) {
        print(stderr, QStringLiteral("scriptrun: %1\n").arg(e.message()));
        return kExitUsage;
    }
    if (!parser.BuildIntermediate(script.Text())) {
        const QString unit = !script.ErrorUnit.isEmpty() ? script.ErrorUnit : haveCode ? QStringLiteral("<code>") : file;
        print(stderr, QStringLiteral("%1:%2: %3\n").arg(unit, script.ErrorPos, script.ErrorMsg));
        return kExitFailed;
    }
    if (dumpIL) {
        print(stdout, parser.ILDocument().SaveToText());
        return kExitOk;
    }

    const QString unit = haveCode ? QStringLiteral("<code>") : file;
    script.LoadLibraryModules();
    script.DefineMethod(QStringLiteral("procedure Print(Value: Variant)"),
                        [](Persistent*, const ClassInfo*, const QString&, std::vector<Variant>& params) {
                            print(stdout, (params.empty() ? QString() : params[0].toString()) + u'\n');
                            return Variant();
                        });
    if (!script.CompileProgram()) {
        const QString where = !script.ErrorUnit.isEmpty() ? script.ErrorUnit : unit;
        print(stderr, QStringLiteral("%1:%2: %3\n").arg(where, script.ErrorPos, script.ErrorMsg));
        return kExitFailed;
    }
    try {
        script.RunProgram();
    } catch (const Exception& e) {
        std::fflush(stdout);
        print(stderr, QStringLiteral("%1: %2\n").arg(unit, e.message()));
        return kExitFailed;
    }
    return kExitOk;
}
