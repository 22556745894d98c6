#include "app/command_line.h"

#ifndef VANTOR_VERSION
#error "VANTOR_VERSION is set by app/CMakeLists.txt from the project version"
#endif

namespace {

// The options that name a file, and where the parsed value goes.
struct FileOption {
    const char* name;
    QString CommandLine::*target;
};
const FileOption kFileOptions[] = {
    {"--template", &CommandLine::templateFile},
    {"--save-template", &CommandLine::saveTemplateFile},
};

CommandLine usageError(QString message)
{
    CommandLine result;
    result.action = CommandLine::Action::UsageError;
    result.error = std::move(message);
    return result;
}

} // namespace

CommandLine ParseCommandLine(const QStringList& arguments)
{
    CommandLine result;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const FileOption* fileOption = nullptr;
        QString value;
        bool hasValue = false;
        if (!optionsEnded)
            for (const FileOption& option : kFileOptions) {
                const QString name = QString::fromLatin1(option.name);
                if (argument == name) {
                    fileOption = &option;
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
            if (!hasValue || value.isEmpty())
                return usageError(QStringLiteral("option \"%1\" needs a file name").arg(name));
            if (!(result.*fileOption->target).isEmpty())
                return usageError(QStringLiteral("option \"%1\" is given more than once").arg(name));
            result.*fileOption->target = value;
        } else if (optionsEnded || argument.size() < 2 || !argument.startsWith(u'-')) {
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
        "       vantor-protocol --save-template FILE.fr3\n"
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
        "      --template FILE.fr3\n"
        "                 lay the protocol out from this report file instead of the\n"
        "                 built-in one\n"
        "      --save-template FILE.fr3\n"
        "                 write the report template in use (the built-in one unless\n"
        "                 --template names another) to FILE.fr3 and exit; needs no\n"
        "                 display\n"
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
