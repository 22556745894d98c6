// scriptrun: compiles a script file or text in one of the script languages
// and runs it, or prints its intermediate program, or the compile error with
// its position; or evaluates a table of expressions against their expected
// results. The engine is checked against other compilers through it.
#include "core/codepage.h"
#include "core/exception.h"
#include "core/format_settings.h"
#include "script/il_parser.h"
#include "script/language_registry.h"
#include "script/class_members.h"
#include "script/script.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QTextStream>

#include <cstdio>

namespace {

// Exit codes: 0 when everything ran and every case matched; 1 for a read, compile, run-time or
// case failure; 2 for a bad command line or a grammar that fails to load.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Writes the UTF-8 bytes straight to the C stream and adds nothing, so callers supply their own
// line ends; output is buffered like any other stdio write.
void print(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

// Prints the optional problem, then the full help, to standard error and returns the usage exit
// code, so a bad option is reported with one `return usage(...)`.
int usage(const QString& problem = {})
{
    if (!problem.isEmpty())
        print(stderr, QStringLiteral("scriptrun: %1\n").arg(problem));
    print(stderr, QStringLiteral(
        "usage: scriptrun --lang LANGUAGE [--locale PROFILE] [--dump-il] [-I DIR]... (FILE | --code TEXT)\n"
        "       scriptrun --lang LANGUAGE [--locale PROFILE] --cases TABLE\n"
        "  LANGUAGE is one of: %1\n"
        "  runs the main block, where Print(Value) writes the value on a line of\n"
        "  its own; prints the intermediate program instead with --dump-il.\n"
        "  A compile error goes to standard error as UNIT:LINE:COLUMN: MESSAGE,\n"
        "  a run-time error as UNIT: MESSAGE; both exit with 1.\n"
        "  --cases evaluates each row of TABLE, EXPRESSION<TAB>EXPECTED[<TAB>...],\n"
        "  and prints its result on a line of its own (a raised error as\n"
        "  \"error: MESSAGE\"; \\n, \\r, \\t and \\\\ stand for those characters).\n"
        "  Empty lines and lines starting with # are skipped. Rows whose result\n"
        "  differs from EXPECTED are listed on standard error and exit with 1.\n"
        "  PROFILE is \"invariant\", \"system\" (the default) or a locale name\n"
        "  such as de_DE: the number and date settings of the run.\n")
        .arg(LanguageNames().join(QStringLiteral(", "))));
    return kExitUsage;
}

// Script files are read as the report reads its script lines: UTF-8 when the
// bytes are valid UTF-8, the ANSI code page otherwise.
QStringList splitLines(QString text)
{
    // CRLF pairs are replaced first so each pair counts as one break; only then are lone CRs
    // turned into LF. Example: "a\r\nb\rc\n" gives a, b, c.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    // Only one trailing empty piece is dropped, so a final line end adds no empty line, while
    // "a\n\n" still yields "a" and an empty line.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

// Keeps a result on one table line; the backslash is doubled as well, so a real tab (written \t)
// and a literal backslash followed by t (written \\t) stay distinct.
QString escapeField(const QString& text)
{
    QString out;
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        case u'\t': out += QStringLiteral("\\t"); break;
        default: out += c;
        }
    }
    return out;
}

// Inverse of escapeField for the expected column: a backslash before n, r or t gives that control
// character, before any other character gives that character alone ("\q" reads as q), and a lone
// backslash at the very end is kept.
QString unescapeField(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const QChar next = text.at(++i);
        out += next == u'n' ? QChar(u'\n') : next == u'r' ? QChar(u'\r') : next == u't' ? QChar(u'\t') : next;
    }
    return out;
}

// A one-statement program of the language that prints the expression's value.
QString printProgram(const QString& language, const QString& expression)
{
    // Names compare without case, so "pascalscript" gets the same wrapper; any language not listed
    // gets a plain call ended by a semicolon.
    if (language.compare(QLatin1String("PascalScript"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("begin Print(") + expression + QStringLiteral(") end.");
    if (language.compare(QLatin1String("DaderOzovoz"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Print(") + expression + QStringLiteral(")");
    if (language.compare(QLatin1String("D++Ivoror"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("{ Print(") + expression + QStringLiteral("); }");
    return QStringLiteral("Print(") + expression + QStringLiteral(");");
}

bool applyLocale(const QString& profile)
{
    // An empty profile and "system" leave the format settings untouched; "invariant" is matched
    // before the name reaches QLocale.
    if (profile.isEmpty() || profile == u"system")
        return true;
    if (profile == u"invariant") {
        formatSettings() = FormatSettings::invariant();
        return true;
    }
    // QLocale falls back to the C locale for a name it does not know, so a C result counts as an
    // unknown profile; this also rejects the name "C" itself.
    const QLocale locale(profile);
    if (locale.language() == QLocale::C)
        return false;
    formatSettings() = FormatSettings::fromLocale(locale);
    return true;
}

// The result of one expression as a line: its text, or the error it raised.
QString evaluateRow(const QString& language, const QString& expression)
{
    // Each row gets a fresh script, so nothing defined or changed by one expression reaches the
    // next.
    TfsScript script;
    script.SyntaxType = language;
    script.LoadLibraryModules();
    QString printed;
    // Print stores its value instead of writing it; only the last call counts, and a program that
    // never calls Print yields an empty text.
    script.DefineMethod(QStringLiteral("procedure Print(Value: Variant)"),
                        [&printed](Persistent*, const ClassInfo*, const QString&, std::vector<Variant>& params) {
                            printed = params.empty() ? QString() : params[0].toString();
                            return Variant();
                        });
    script.Lines = QStringList{printProgram(language, expression)};
    // A compile failure becomes a row result with the prefix "compile error: ", so it can be
    // matched like any other value; only Exception-derived run-time errors become "error: ".
    if (!script.CompileProgram())
        return QStringLiteral("compile error: ") + script.ErrorMsg;
    try {
        script.RunProgram();
    } catch (const Exception& e) {
        return QStringLiteral("error: ") + e.message();
    }
    return printed;
}

int runCases(const QString& language, const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        print(stderr, QStringLiteral("scriptrun: cannot read %1: %2\n").arg(file, f.errorString()));
        return kExitFailed;
    }
    // Tables are always read as UTF-8, unlike script files, which fall back to the ANSI code page.
    const QStringList lines = splitLines(QString::fromUtf8(f.readAll()));
    int failures = 0;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString& line = lines[n];
        // A line of blanks only is skipped, but a comment needs # in the very first column.
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(u'\t');
        // Rows are numbered from 1 in messages; a row without a tab ends the run with exit 1, even
        // after passing rows. Fields after the second are ignored.
        if (fields.size() < 2) {
            print(stderr, QStringLiteral("%1:%2: a row needs an expression and a result separated by a tab\n")
                              .arg(file).arg(n + 1));
            return kExitFailed;
        }
        const QString got = evaluateRow(language, fields[0]);
        // Every row's escaped result goes to standard output, matched or not, so the output can
        // serve as a new expected column.
        print(stdout, escapeField(got) + u'\n');
        // The unescaped expected field is compared exactly with the raw result; the report shows
        // the field as written and the result escaped, each on one line.
        if (got != unescapeField(fields[1])) {
            ++failures;
            print(stderr, QStringLiteral("%1:%2: %3\n  expected: %4\n  got:      %5\n")
                              .arg(file).arg(n + 1).arg(fields[0], fields[1], escapeField(got)));
        }
    }
    return failures == 0 ? kExitOk : kExitFailed;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);

    QString language;
    QString file;
    QString cases;
    QString locale;
    QString code;
    bool haveCode = false;
    bool dumpIL = false;
    // The include path starts with one empty entry, and each -I folder is appended after it in
    // command-line order.
    QStringList includePath{QString()};
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Options may come in any order, and a repeated option keeps its last value; a lone "-" is
        // not an option and is taken as the file name.
        if (a == u"--lang" || a == u"-l") {
            if (++i >= args.size())
                return usage(QStringLiteral("--lang needs a language name"));
            language = args[i];
        } else if (a == u"--cases") {
            if (++i >= args.size())
                return usage(QStringLiteral("--cases needs a table file"));
            cases = args[i];
        } else if (a == u"--locale") {
            if (++i >= args.size())
                return usage(QStringLiteral("--locale needs a profile"));
            locale = args[i];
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
            // --help writes the help to standard error like an error does, but exits with success.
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
    // The language and locale are checked before any file is opened.
    if (!LanguageNames().contains(language, Qt::CaseInsensitive))
        return usage(QStringLiteral("unknown language %1").arg(language));
    if (!applyLocale(locale))
        return usage(QStringLiteral("unknown locale profile %1").arg(locale));
    if (!cases.isEmpty()) {
        // Case mode takes its expressions from the table only; a script, --code or --dump-il given
        // with it is a usage error.
        if (haveCode || !file.isEmpty() || dumpIL)
            return usage(QStringLiteral("--cases takes no script"));
        return runCases(language, cases);
    }
    // True both when neither a file nor --code was given and when both were.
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
        // A leading UTF-8 byte order mark is removed before the validity test, so it never becomes
        // a character of the first line.
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        script.Lines = splitLines(IsValidUtf8(bytes) ? QString::fromUtf8(bytes) : ToUnicode(bytes, AnsiCodePage));
    }

    // The script is first parsed by the language grammar into the intermediate program; this
    // happens before the library modules and Print are defined, so --dump-il shows the script's
    // own program only.
    TfsILParser parser(&script);
    try {
        parser.LoadGrammar(language);
    } catch (const Exception& e) {
        print(stderr, QStringLiteral("scriptrun: %1\n").arg(e.message()));
        return kExitUsage;
    }
    if (!parser.BuildIntermediate(script.Text())) {
        // ErrorUnit, when set, names the unit holding the error in place of the file or "<code>".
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
    // Here Print writes each value at once on its own line, unlike the collecting Print used for
    // case rows.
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
        // Standard output is flushed first, so lines the script printed before failing come ahead
        // of the error when both streams share one terminal or file.
        std::fflush(stdout);
        print(stderr, QStringLiteral("%1: %2\n").arg(unit, e.message()));
        return kExitFailed;
    }
    return kExitOk;
}
