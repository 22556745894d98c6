#include "app/command_line.h"

#ifndef VANTOR_VERSION
#error "VANTOR_VERSION is set by app/CMakeLists.txt from the project version"
#endif

CommandLine ParseCommandLine(const QStringList& arguments)
{
    CommandLine result;
    bool optionsEnded = false;
    for (const QString& argument : arguments) {
        if (optionsEnded || argument.size() < 2 || !argument.startsWith(u'-')) {
            result.arguments += argument;
        } else if (argument == QStringLiteral("--")) {
            optionsEnded = true;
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
    return result;
}

QString UsageText()
{
    return QStringLiteral(
        "Usage: vantor-protocol [DATAFILE]\n"
        "       vantor-protocol --help | --version\n"
        "\n"
        "Takes the values of the verification protocol from section DATA of the INI\n"
        "data file DATAFILE. Without DATAFILE, or when no file exists there, the file\n"
        "VantorProtocol.ini in the program's folder is used. Prints the path of the\n"
        "data file it uses.\n"
        "\n"
        "Options:\n"
        "  -h, --help     show this help and exit\n"
        "      --version  show the program's version and exit\n"
        "      --         end of options: the next argument is DATAFILE even if it\n"
        "                 starts with \"-\"\n"
        "\n"
        "Exit status: 0 done, 1 failure (the message is on standard error),\n"
        "2 bad usage.\n");
}

QString VersionText()
{
    return QStringLiteral("vantor-protocol " VANTOR_VERSION "\n");
}
