/*
 * Turns the program's arguments into a CommandLine and checks how the options combine. A single
 * pass handles each numeric option in its own block with its range check. Options that take a text
 * value come from a table and are written through member pointers. Arguments that are not options
 * become data files. Every argument that is neither a data file nor "--" is also kept in
 * optionArguments, so batch workers can be started with the same options. Help and version return
 * at once. Any mistake returns a fresh CommandLine marked UsageError with a message. UsageText and
 * VersionText build the texts those actions print.
 */
#include "app/command_line.h"

#include "core/exception.h"
#include "core/page_range.h"
#include "export/export_formats.h"

#include <limits>

#ifndef VANTOR_VERSION
#error "VANTOR_VERSION is set by app/CMakeLists.txt from the project version"
#endif

namespace {

// The options that take a value, and where the parsed value goes.
struct ValueOption {
    const char* name;
    // A pointer to a QString member of CommandLine, so one loop can fill whichever field the
    // option names.
    QString CommandLine::*target;
    // Completes the message "option ... needs <what>".
    const char* what; // for the message when the value is missing
};
// Each of these options needs a non-empty value and may be given only once. Both checks are made
// in ParseCommandLine.
const ValueOption kValueOptions[] = {
    {"--template", &CommandLine::templateFile, "a file name"},
    {"--save-template", &CommandLine::saveTemplateFile, "a file name"},
    {"--save", &CommandLine::saveFile, "a file name"},
    {"--open", &CommandLine::openFile, "a file name"},
    {"--export", &CommandLine::exportFormat, "a format"},
    {"--output", &CommandLine::outputFile, "a file name"},
    {"--output-dir", &CommandLine::outputDir, "a folder"},
    {"--printer", &CommandLine::printer, "a printer name"},
    {"--printer-settings", &CommandLine::printerSettings, "a file name"},
    {"--pages", &CommandLine::pages, "a page range"},
    {"--script-folders", &CommandLine::scriptFolders, "a list of folders"},
    {"--to", &CommandLine::mailTo, "an address"},
    {"--subject", &CommandLine::mailSubject, "a subject"},
    {"--format", &CommandLine::mailFormat, "a format"},
    {"--from", &CommandLine::mailFrom, "an address"},
    {"--smtp-host", &CommandLine::smtpHost, "a host name"},
    {"--smtp-security", &CommandLine::smtpSecurity, "none, starttls or tls"},
    {"--smtp-user", &CommandLine::smtpUser, "a user name"},
};

// The attachment format of --mail that is no export: the prepared report.
const QString kPreparedReportFormat = QStringLiteral("fp3");

CommandLine usageError(QString message)
{
    // Starts from a default CommandLine, so no partly parsed fields go along with the error.
    CommandLine result;
    result.action = CommandLine::Action::UsageError;
    result.error = std::move(message);
    return result;
}

// "--name" or "--name=VALUE".
bool isOption(const QString& argument, const char* name)
{
    const QString option = QString::fromLatin1(name);
    // "--jobs" matches both "--jobs" and "--jobs=4", but not "--jobsx".
    return argument == option || argument.startsWith(option + u'=');
}

// The value of the numeric option at arguments[i], after its "=" or as the
// next argument (i then moves past it). False when there is none.
bool takeValue(const QStringList& arguments, qsizetype& i, QString& value)
{
    const QString& argument = arguments[i];
    // The first "=" splits the text: "--copies=3" gives "3", and "--copies=" gives an empty value,
    // which the caller's toInt then rejects.
    if (const qsizetype equals = argument.indexOf(u'='); equals >= 0) {
        value = argument.mid(equals + 1);
        return true;
    }
    if (i + 1 >= arguments.size())
        return false;
    // The next argument is taken even if it starts with "-": "--jobs --dpi" gives the value
    // "--dpi", which fails as a number.
    value = arguments[++i];
    return true;
}

} // namespace

CommandLine ParseCommandLine(const QStringList& arguments)
{
    CommandLine result;
    bool optionsEnded = false;
    // Marks the positions that hold data files or "--" so they are left out of optionArguments.
    // Values that takeValue or the table loop took with ++i stay unmarked, so ["--jobs", "4",
    // "a.ini"] gives optionArguments ["--jobs", "4"].
    QList<bool> isDataFile(arguments.size(), false);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const ValueOption* fileOption = nullptr;
        QString value;
        bool hasValue = false;
        // --copies, --jobs and --smtp-port have no check for being given twice, so the last value
        // given wins. The worker command line depends on this for --jobs.
        if (!optionsEnded && isOption(argument, "--copies")) {
            QString text;
            if (!takeValue(arguments, i, text))
                return usageError(QStringLiteral("option \"--copies\" needs a number"));
            bool ok = false;
            const int copies = text.toInt(&ok);
            if (!ok || copies < 1 || copies > 999)
                return usageError(QStringLiteral("option \"--copies\" needs a whole number from 1 to 999, not \"%1\"").arg(text));
            result.copies = copies;
            continue;
        }
        if (!optionsEnded && isOption(argument, "--dpi")) {
            QString text;
            if (!takeValue(arguments, i, text))
                return usageError(QStringLiteral("option \"--dpi\" needs a number"));
            bool ok = false;
            const int dpi = text.toInt(&ok);
            if (!ok || dpi < 1)
                return usageError(
                    QStringLiteral("option \"--dpi\" needs a whole number of dots per inch above 0, not \"%1\"").arg(text));
            // 0 means "not given yet", which is possible because values below 1 were rejected
            // above.
            if (result.dpi != 0)
                return usageError(QStringLiteral("option \"--dpi\" is given more than once"));
            result.dpi = dpi;
            continue;
        }
        if (!optionsEnded && isOption(argument, "--jobs")) {
            QString text;
            if (!takeValue(arguments, i, text))
                return usageError(QStringLiteral("option \"--jobs\" needs a number"));
            bool ok = false;
            const int jobs = text.toInt(&ok);
            if (!ok || jobs < 1 || jobs > 256)
                return usageError(QStringLiteral("option \"--jobs\" needs a whole number from 1 to 256, not \"%1\"").arg(text));
            result.jobs = jobs;
            continue;
        }
        if (!optionsEnded && isOption(argument, "--max-memory")) {
            QString text;
            if (!takeValue(arguments, i, text))
                return usageError(QStringLiteral("option \"--max-memory\" needs a number of megabytes"));
            bool ok = false;
            const int megabytes = text.toInt(&ok);
            if (!ok || megabytes < 1)
                return usageError(
                    QStringLiteral("option \"--max-memory\" needs a whole number of megabytes above 0, not \"%1\"").arg(text));
            if (result.maxMemory != 0)
                return usageError(QStringLiteral("option \"--max-memory\" is given more than once"));
            result.maxMemory = megabytes;
            continue;
        }
        if (!optionsEnded && isOption(argument, "--script-time-limit")) {
            QString text;
            if (!takeValue(arguments, i, text))
                return usageError(QStringLiteral("option \"--script-time-limit\" needs a number of seconds"));
            bool ok = false;
            const int seconds = text.toInt(&ok);
            // 0 is accepted and means no limit, so "not given" is stored as a negative value and
            // checked with >= 0 below.
            if (!ok || seconds < 0 || seconds > kMaxScriptTimeLimit)
                return usageError(QStringLiteral("option \"--script-time-limit\" needs a whole number of seconds from 0 "
                                                 "(no limit) to %1, not \"%2\"")
                                      .arg(kMaxScriptTimeLimit)
                                      .arg(text));
            if (result.scriptTimeLimit >= 0)
                return usageError(QStringLiteral("option \"--script-time-limit\" is given more than once"));
            result.scriptTimeLimit = seconds;
            continue;
        }
        if (!optionsEnded && isOption(argument, "--smtp-port")) {
            QString text;
            if (!takeValue(arguments, i, text))
                return usageError(QStringLiteral("option \"--smtp-port\" needs a number"));
            bool ok = false;
            const int port = text.toInt(&ok);
            if (!ok || port < 1 || port > 65535)
                return usageError(QStringLiteral("option \"--smtp-port\" needs a port number from 1 to 65535, not \"%1\"").arg(text));
            result.smtpPort = port;
            continue;
        }
        // These flags match only exactly: "--print=x" matches none of them and ends up as an
        // unknown option.
        if (!optionsEnded && argument == QStringLiteral("--print")) {
            result.print = true;
            continue;
        }
        if (!optionsEnded && argument == QStringLiteral("--print-raw")) {
            result.printRaw = true;
            continue;
        }
        if (!optionsEnded && argument == QStringLiteral("--mail")) {
            result.mail = true;
            continue;
        }
        // The loop has no break. The names are distinct, so at most one option can match:
        // "--save-template" neither equals "--save" nor starts with "--save=".
        if (!optionsEnded)
            for (const ValueOption& option : kValueOptions) {
                const QString name = QString::fromLatin1(option.name);
                if (argument == name) {
                    fileOption = &option;
                    // In the spaced form the next argument is always the value, so "--output -"
                    // takes "-" (standard output) as the file name.
                    hasValue = i + 1 < arguments.size();
                    if (hasValue)
                        value = arguments[++i];
                } else if (argument.startsWith(name + u'=')) {
                    fileOption = &option;
                    hasValue = true;
                    value = argument.mid(name.size() + 1);
                }
            }
        if (fileOption) {
            const QString name = QString::fromLatin1(fileOption->name);
            // A missing value and an empty value get the same message: "--output=" and a trailing
            // "--output" both fail here.
            if (!hasValue || value.isEmpty())
                return usageError(QStringLiteral("option \"%1\" needs %2").arg(name, QLatin1String(fileOption->what)));
            // An empty field means "not given". This is why empty values are refused above.
            if (!(result.*fileOption->target).isEmpty())
                return usageError(QStringLiteral("option \"%1\" is given more than once").arg(name));
            result.*fileOption->target = value;
        } else if (optionsEnded || argument.size() < 2 || !argument.startsWith(u'-')) {
            result.arguments += argument;
            isDataFile[i] = true;
        } else if (argument == QStringLiteral("--")) {
            // "--" itself is marked so that it is not copied to optionArguments; batch workers add
            // their own.
            optionsEnded = true;
            isDataFile[i] = true;
        } else if (argument == QStringLiteral("-h") || argument == QStringLiteral("--help")) {
            result.action = CommandLine::Action::Help;
            return result;
        } else if (argument == QStringLiteral("--version")) {
            result.action = CommandLine::Action::Version;
            return result;
        } else {
            result.action = CommandLine::Action::UsageError;
            result.error = QStringLiteral("unknown option \"%1\"").arg(argument);
            return result;
        }
    }
    // Keeps the options in the order they were given, values included.
    for (qsizetype i = 0; i < arguments.size(); ++i)
        if (!isDataFile[i])
            result.optionArguments += arguments[i];
    // Batch mode: it needs a format and data files, and cannot be combined with a single output
    // file, a prepared report to open, a save or printing.
    if (!result.outputDir.isEmpty()) {
        if (result.exportFormat.isEmpty())
            return usageError(QStringLiteral("option \"--output-dir\" needs \"--export\""));
        if (!result.outputFile.isEmpty() || !result.openFile.isEmpty() || !result.saveFile.isEmpty() || result.print)
            return usageError(QStringLiteral("option \"--output-dir\" exports data files one by one; it does not go "
                                             "with \"--output\", \"--open\", \"--save\" or \"--print\""));
        if (result.arguments.isEmpty())
            return usageError(QStringLiteral("option \"--output-dir\" needs the data files to export"));
    } else if (result.jobs != 0) {
        return usageError(QStringLiteral("option \"--jobs\" needs \"--output-dir\""));
    }
    // Without --output-dir only the first name is used. For example, ["a.ini", "b.ini"] leaves
    // ["a.ini"] in arguments and puts ["b.ini"] in ignoredArguments.
    if (result.outputDir.isEmpty() && result.arguments.size() > 1) {
        result.ignoredArguments = result.arguments.mid(1);
        result.arguments.resize(1);
    }
    if (!result.outputFile.isEmpty() && result.exportFormat.isEmpty())
        return usageError(QStringLiteral("option \"--output\" needs \"--export\""));
    if (result.dpi != 0 && result.exportFormat.isEmpty())
        return usageError(QStringLiteral("option \"--dpi\" needs \"--export\""));
    // Each export needs somewhere to go: a file, or a folder in batch mode.
    if (!result.exportFormat.isEmpty() && result.outputFile.isEmpty() && result.outputDir.isEmpty())
        return usageError(QStringLiteral("option \"--export\" needs \"--output FILE\" or \"--output-dir DIR\""));
    // The copies default is 1, so any other value means --copies was given.
    if (!result.print && !result.printRaw && (!result.printer.isEmpty() || result.copies != 1))
        return usageError(QStringLiteral("options \"--printer\" and \"--copies\" need \"--print\" or \"--print-raw\""));
    if (!result.print && !result.pages.isEmpty())
        return usageError(QStringLiteral("option \"--pages\" needs \"--print\""));
    // Only checks that some export format is given.
    if ((result.printRaw || !result.printerSettings.isEmpty()) && result.exportFormat.isEmpty())
        return usageError(QStringLiteral("options \"--print-raw\" and \"--printer-settings\" need \"--export prn\""));
    // The file is read back to be printed: standard output cannot be, and
    // a batch of files is not printed.
    if (result.printRaw && (result.outputFile.isEmpty() || result.outputFile == QStringLiteral("-")))
        return usageError(QStringLiteral("option \"--print-raw\" needs \"--output FILE\", a file to print"));
    // Whether the run is headless is decided by Headless().
    if (result.maxMemory != 0 && !result.Headless())
        return usageError(QStringLiteral("option \"--max-memory\" needs \"--save\", \"--export\" or \"--print\""));
    if (result.scriptTimeLimit >= 0 && !result.Headless())
        return usageError(
            QStringLiteral("option \"--script-time-limit\" needs \"--save\", \"--export\" or \"--print\""));
    // A range that cannot be read is a mistake in the command; one that names
    // no page of the report is found out when the pages are known.
    try {
        // The largest int is passed as the page count, so only a range that cannot be read can
        // fail here.
        ParsePageNumbers(result.pages, std::numeric_limits<int>::max());
    } catch (const Exception&) {
        return usageError(QStringLiteral("option \"--pages\" needs a page range such as \"1,3,5-\", not \"%1\"")
                              .arg(result.pages));
    }
    // A port of 0 means --smtp-port was not given, since values below 1 are rejected while
    // parsing.
    const bool mailOptions = !result.mailTo.isEmpty() || !result.mailSubject.isEmpty() || !result.mailFormat.isEmpty()
        || !result.mailFrom.isEmpty() || !result.smtpHost.isEmpty() || result.smtpPort != 0
        || !result.smtpSecurity.isEmpty() || !result.smtpUser.isEmpty();
    if (mailOptions && !result.mail)
        return usageError(QStringLiteral("options \"--to\", \"--subject\", \"--format\", \"--from\" and \"--smtp-...\" need \"--mail\""));
    if (result.mail) {
        if (result.mailTo.isEmpty())
            return usageError(QStringLiteral("option \"--mail\" needs \"--to ADDRESS\""));
        // The security value is compared in lowercase but stored as given.
        const QString security = result.smtpSecurity.toLower();
        if (!security.isEmpty() && security != QStringLiteral("none") && security != QStringLiteral("starttls")
            && security != QStringLiteral("tls"))
            return usageError(QStringLiteral("option \"--smtp-security\" needs none, starttls or tls, not \"%1\"")
                                  .arg(result.smtpSecurity));
        // Accepts any export format name, or fp3 in any case.
        if (!result.mailFormat.isEmpty() && !FindExportFormat(result.mailFormat)
            && result.mailFormat.compare(kPreparedReportFormat, Qt::CaseInsensitive) != 0)
            return usageError(QStringLiteral("option \"--format\" needs one of %1, %2, not \"%3\"")
                                  .arg(ExportFormatNames().join(QStringLiteral(", ")), kPreparedReportFormat, result.mailFormat));
    }
    if (!result.openFile.isEmpty()) {
        if (!result.Headless())
            return usageError(QStringLiteral("option \"--open\" needs \"--save\", \"--export\", \"--print\" or \"--mail\""));
        // A prepared report from --open replaces the data file, so the two cannot be given
        // together.
        if (!result.arguments.isEmpty())
            return usageError(QStringLiteral("option \"--open\" takes the place of DATAFILE"));
    }
    return result;
}

QString UsageText()
{
    // %1 is filled with the export format names and %2 with the default script time limit. The two
    // .arg calls below must stay in this order.
    return QStringLiteral(
        "Usage: vantor-protocol [DATAFILE]\n"
        "       vantor-protocol FILE.fp3 | FILE.fr3\n"
        "       vantor-protocol [DATAFILE] --save FILE.fp3\n"
        "       vantor-protocol [DATAFILE] --export FORMAT --output FILE [--dpi N]\n"
        "       vantor-protocol [DATAFILE] --export prn --output FILE [--print-raw]\n"
        "                       [--printer NAME] [--copies N] [--printer-settings FILE.fpi]\n"
        "       vantor-protocol --export FORMAT --output-dir DIR [--jobs N] DATAFILE...\n"
        "       vantor-protocol [DATAFILE] --print [--printer NAME] [--copies N] [--pages RANGE]\n"
        "       vantor-protocol [DATAFILE] --mail --to ADDRESS[,ADDRESS...] [--subject TEXT]\n"
        "                       [--format FORMAT] [--from ADDRESS] [--smtp-host HOST]\n"
        "                       [--smtp-port N] [--smtp-security none|starttls|tls]\n"
        "                       [--smtp-user USER]\n"
        "       vantor-protocol --open FILE.fp3 (--save FILE.fp3 | --export ... | --print ... | --mail ...)\n"
        "       vantor-protocol --save-template FILE.fr3\n"
        "       vantor-protocol --help | --version\n"
        "\n"
        "Takes the values of the verification protocol from section DATA of the INI\n"
        "data file DATAFILE. Without DATAFILE, or when no file exists there, the file\n"
        "VantorProtocol.ini in the program's folder is used. Opens the protocol in\n"
        "a preview window, or, with --save, --export, --print or --mail, prepares\n"
        "it without a window. A first argument whose XML root is a prepared report\n"
        "is opened as with --open, one that is a report file is laid out with the\n"
        "default data file as with --template, whatever their names. Names after\n"
        "the first are ignored (with --output-dir each is a data file).\n"
        "\n"
        "Options:\n"
        "  -h, --help     show this help and exit\n"
        "      --version  show the program's version and exit\n"
        "      --template FILE.fr3\n"
        "                 lay the protocol out from this report file instead of the\n"
        "                 built-in one\n"
        "      --save-template FILE.fr3\n"
        "                 write the report template in use (the built-in one unless\n"
        "                 --template names another) to FILE.fr3 and exit; needs no\n"
        "                 display\n"
        "      --save FILE.fp3\n"
        "                 save the prepared report to FILE.fp3\n"
        "      --open FILE.fp3\n"
        "                 take this prepared report instead of preparing one\n"
        "      --export FORMAT --output FILE\n"
        "                 export the prepared report; FORMAT is one of the export\n"
        "                 formats the program has: %1.\n"
        "                 A picture (bmp, jpeg, tiff, gif, png) is written per\n"
        "                 page, named after FILE with the page number before the\n"
        "                 extension: --output a.bmp writes a.1.bmp, a.2.bmp, ...\n"
        "                 FILE \"-\" is standard output; there, as into a device or\n"
        "                 a pipe, the pictures follow one another (a TIFF file of\n"
        "                 one image per page)\n"
        "      --output-dir DIR\n"
        "                 export each of several data files to DIR/NAME.EXT, NAME\n"
        "                 being the data file's name without its extension; a name\n"
        "                 that came before gets a suffix (NAME-2.EXT) and the run\n"
        "                 says so. Exit status 1 when any file failed, all listed\n"
        "      --jobs N   data files exported side by side (default: one per\n"
        "                 processor)\n"
        "      --dpi N    resolution of the pictures in dots per inch (default 96)\n"
        "      --print-raw\n"
        "                 send the printer text (prn) to the printer as it is, as\n"
        "                 raw jobs, then remove its file; a failed job keeps it\n"
        "      --printer-settings FILE.fpi\n"
        "                 printer type and commands that start the printer text\n"
        "      --print    print the prepared report\n"
        "      --printer NAME   the printer to use instead of the default one\n"
        "                       (also for --print-raw)\n"
        "      --copies N       number of copies (1 to 999; also for --print-raw)\n"
        "      --pages RANGE    pages to print, e.g. \"1,3,5-\"\n"
        "      --max-memory MB\n"
        "                 with --save, --export or --print: the prepared pages kept\n"
        "                 in memory before finished ones move to a temporary file\n"
        "                 (default 4)\n"
        "      --script-time-limit SECONDS\n"
        "                 with --save, --export or --print: the time the report's\n"
        "                 scripts may run in all before the run fails (default %2;\n"
        "                 0 for no limit)\n"
        "      --mail     send the prepared report as an e-mail attachment through an\n"
        "                 SMTP server; exits with 0 only when the server accepted it.\n"
        "                 Options not given come from the mail settings the e-mail\n"
        "                 dialog stored (\"remember settings\")\n"
        "      --to ADDRESS[,ADDRESS...]   the recipients\n"
        "      --subject TEXT   the subject (default: the report's name)\n"
        "      --format FORMAT  the attachment: an export format (as for --export)\n"
        "                       or fp3 for the prepared report (default: the format\n"
        "                       chosen last in the dialog, else pdf)\n"
        "      --from ADDRESS   the sender, \"Name <address>\" or an address\n"
        "      --smtp-host HOST       the server (default: the stored one, else\n"
        "                             127.0.0.1)\n"
        "      --smtp-port N          its port (default: the stored one, else 25,\n"
        "                             587 with starttls, 465 with tls)\n"
        "      --smtp-security MODE   none, starttls or tls; the server's certificate\n"
        "                             is checked against the system's authorities\n"
        "      --smtp-user USER       log in as USER; the password comes from the\n"
        "                             environment variable VANTOR_SMTP_PASSWORD or the\n"
        "                             stored settings, never from the command line\n"
        "      --script-folders DIR[:DIR...]\n"
        "                 let report scripts read and write files in these folders\n"
        "                 too (\"/\" for every file); without it they use only the\n"
        "                 report file's folder and the temporary folder\n"
        "      --         end of options: the next argument is DATAFILE even if it\n"
        "                 starts with \"-\"\n"
        "\n"
        "Exit status: 0 done, 1 failure (the message is on standard error),\n"
        "2 bad usage.\n")
        .arg(ExportFormatNames().join(QStringLiteral(", ")))
        .arg(kDefaultScriptTimeLimit);
}

QString VersionText()
{
    // The version macro is joined to the literal at compile time; the #error above stops the build
    // when the macro is not defined.
    return QStringLiteral("vantor-protocol " VANTOR_VERSION "\n");
}
