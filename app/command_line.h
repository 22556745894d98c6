// The program's command line: `vantor-protocol [DATAFILE]`, the report template
// options --template and --save-template, the headless runs --save, --open,
// --export/--output (with --dpi for pictures, --print-raw and
// --printer-settings for printer text) and --print, their memory budget
// --max-memory, batches with --output-dir and --jobs, the folders of report
// scripts --script-folders and their time --script-time-limit, the mail run --mail with its options, --help,
// --version.
#pragma once

#include <QString>
#include <QStringList>

// The seconds a headless run's scripts may take in all unless
// --script-time-limit says otherwise: far more than any real report's
// scripts need (the protocol's take milliseconds), short enough that a
// script that never ends fails a server's run within the minute.
constexpr int kDefaultScriptTimeLimit = 60;
constexpr int kMaxScriptTimeLimit = 24 * 60 * 60;

struct CommandLine {
    enum class Action { Run, Help, Version, UsageError };

    Action action = Action::Run;
    // The arguments that are not options, in order; the first names the data
    // file. Only a batch (--output-dir) has more than one.
    QStringList arguments;
    // Names after the first outside a batch: they name nothing and are left alone.
    QStringList ignoredArguments;
    // The others, options with their values, as given (for worker processes
    // that run the same options on a share of the data files).
    QStringList optionArguments;
    // --template FILE: the report file used instead of the built-in protocol.
    QString templateFile;
    // --save-template FILE: write the report template in use there and stop.
    QString saveTemplateFile;
    // --save FILE.fp3: prepare without a window and save the prepared report.
    QString saveFile;
    // --open FILE.fp3: take this prepared report instead of preparing one.
    QString openFile;
    // --export FORMAT --output FILE: export the prepared report.
    QString exportFormat;
    QString outputFile;
    // --output-dir DIR [--jobs N]: export every data file into DIR, N at a
    // time (0: one per processor).
    QString outputDir;
    int jobs = 0;
    // --dpi N: the resolution of a picture export; 0 keeps the filter's.
    int dpi = 0;
    // --print-raw: the exported printer text goes to the printer as raw jobs
    // (and its file is removed once every copy was taken).
    bool printRaw = false;
    // --printer-settings FILE.fpi: printer type and commands of printer text.
    QString printerSettings;
    // --print [--printer NAME] [--copies N] [--pages RANGE]; --printer and
    // --copies also apply to --print-raw.
    bool print = false;
    QString printer;
    int copies = 1;
    QString pages;
    // --max-memory MB: the prepared pages a headless run keeps in memory
    // before it moves finished ones to its temporary file; 0 takes the
    // default of headless runs.
    int maxMemory = 0;
    // --script-time-limit SECONDS: the time the report's scripts may run in
    // all in a headless run before it fails; -1 takes the default, 0 means
    // no limit.
    int scriptTimeLimit = -1;
    // --script-folders LIST: folders (separated by ":") whose files report
    // scripts may use besides the report's own folder and the temporary folder.
    QString scriptFolders;
    // --mail --to ADDR [--subject S] [--format NAME] [--from ADDR]
    // [--smtp-host HOST] [--smtp-port N] [--smtp-security MODE] [--smtp-user USER]:
    // send the prepared report by SMTP. What is not given comes from the
    // stored mail settings; the password only from there or the environment.
    bool mail = false;
    QString mailTo;
    QString mailSubject;
    QString mailFormat;
    QString mailFrom;
    QString smtpHost;
    int smtpPort = 0;
    QString smtpSecurity;
    QString smtpUser;
    // What was wrong, for UsageError.
    QString error;

    // Runs without a window: the output goes to files, a printer or a mail server.
    bool Headless() const { return !saveFile.isEmpty() || !exportFormat.isEmpty() || print || mail; }
};

// Reads the arguments after the program name. Options come before or after the
// data file; "--" ends them, so a data file whose name starts with "-" can be
// given; a lone "-" is a name, not an option. The first of --help and --version
// wins; an unknown option is a usage error. The template options take the
// next argument (or the text after "=") as their file; a missing or empty file
// name, or an option given twice, is a usage error. So are options that need
// another (--output without --export and the other way round, --printer,
// --copies without --print or --print-raw, --pages without --print,
// --print-raw or --printer-settings without --export, --print-raw into
// standard output, --open without an output, --max-memory without a headless
// run), a count of copies that is not a whole number from 1 to 999, a
// resolution or a memory budget that is not a whole number above 0, a page
// range that cannot be read, and --open together with a data file. Names
// after the first go to `ignoredArguments`, not refused: the measuring
// software may pass more, and the protocol is still shown (only
// --output-dir takes them all). The mail options need
// --mail, --mail needs --to; a port must be from 1 to 65535, the security
// none, starttls or tls, the format one the program exports or fp3.
CommandLine ParseCommandLine(const QStringList& arguments);

// The --help text, ending with a line break.
QString UsageText();
// The --version line, "vantor-protocol <version>", ending with a line break.
QString VersionText();
