// The program's command line: `vantor-protocol [DATAFILE]`, --help, --version.
#pragma once

#include <QString>
#include <QStringList>

struct CommandLine {
    enum class Action { Run, Help, Version, UsageError };

    Action action = Action::Run;
    // The arguments that are not options, in order; the first names the data file.
    QStringList arguments;
    // What was wrong, for UsageError.
    QString error;
};

// Reads the arguments after the program name. Options come before or after the
// data file; "--" ends them, so a data file whose name starts with "-" can be
// given; a lone "-" is a name, not an option. The first of --help and --version
// wins; an unknown option is a usage error.
CommandLine ParseCommandLine(const QStringList& arguments);

// The --help text, ending with a line break.
QString UsageText();
// The --version line, "vantor-protocol <version>", ending with a line break.
QString VersionText();
