// The program's command line: `vantor-protocol [DATAFILE]`, the report template
// options --template and --save-template, --help, --version.
#pragma once

#include <QString>
#include <QStringList>

struct CommandLine {
    enum class Action { Run, Help, Version, UsageError };

    Action action = Action::Run;
    // The arguments that are not options, in order; the first names the data file.
    QStringList arguments;
    // --template FILE: the report file used instead of the built-in protocol.
    QString templateFile;
    // --save-template FILE: write the report template in use there and stop.
    QString saveTemplateFile;
    // What was wrong, for UsageError.
    QString error;
};

// Reads the arguments after the program name. Options come before or after the
// data file; "--" ends them, so a data file whose name starts with "-" can be
// given; a lone "-" is a name, not an option. The first of --help and --version
// wins; an unknown option is a usage error. The template options take the
// next argument (or the text after "=") as their file; a missing or empty file
// name, or an option given twice, is a usage error.
CommandLine ParseCommandLine(const QStringList& arguments);

// The --help text, ending with a line break.
QString UsageText();
// The --version line, "vantor-protocol <version>", ending with a line break.
QString VersionText();
