// Entry of vantor-protocol: reads the command line, starts the application and
// resolves the protocol's data file.
#include "app/command_line.h"
#include "app/data_file.h"
#include "app/protocol_values.h"
#include "app/protocol_template.h"
#include "core/exception.h"
#include "platform/app_folder.h"
#include "resources/resources.h"
#include "script/script_messages.h"
#include "report/report.h"

#include <QApplication>
#include <QCoreApplication>
#include <QByteArray>

#include <cstdio>
#include <exception>

namespace {

const char* const kProgram = "vantor-protocol";

void printError(const QString& message)
{
    std::fprintf(stderr, "%s: %s\n", kProgram, message.toLocal8Bit().constData());
}

// Output that cannot be written (a full disk, a closed pipe) is a failure of the
// run, not something to pass over in silence.
void printOut(const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    if (std::fwrite(bytes.constData(), 1, bytes.size(), stdout) != static_cast<size_t>(bytes.size())
        || std::fflush(stdout) != 0)
        throw Exception(QStringLiteral("cannot write to standard output"));
}

// Without a window system Qt would abort with its own diagnostics; say plainly
// what is missing instead.
void requireDisplay()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        throw Exception(QStringLiteral("no display to show the protocol on (DISPLAY is not set; "
                                       "QT_QPA_PLATFORM=offscreen runs without one)"));
}

// Writing the template is a file operation: it runs without a display.
int saveTemplate(char* program, const CommandLine& commandLine)
{
    int qtArgc = 1;
    char* qtArgv[] = {program, nullptr};
    QCoreApplication application(qtArgc, qtArgv);
    TfrxReport report;
    LoadReportTemplate(report, commandLine.templateFile);
    report.SaveToFile(commandLine.saveTemplateFile);
    return 0;
}

int run(char* program, const CommandLine& commandLine)
{
    if (!commandLine.saveTemplateFile.isEmpty())
        return saveTemplate(program, commandLine);
    requireDisplay();
    // Qt's own options stay out of the application object: every argument here
    // belongs to the program, even one that looks like "-style".
    int qtArgc = 1;
    char* qtArgv[] = {program, nullptr};
    QApplication application(qtArgc, qtArgv);
    QApplication::setApplicationDisplayName(QStringLiteral("Отчет о поверке"));

    // Script error texts come from the resource table, in Russian.
    ConnectScriptMessages(Resources());

    // The data file is resolved before the report first asks for a value;
    // every value is read afresh from it.
    const QString dataFile = ResolveDataFilePath(commandLine.arguments, applicationFolder());
    const ProtocolValues values(dataFile);
    TfrxReport report;
    LoadReportTemplate(report, commandLine.templateFile);
    ConnectProtocolValues(report, values);
    printOut(dataFile + u'\n');
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments += QString::fromLocal8Bit(argv[i]);

    const CommandLine commandLine = ParseCommandLine(arguments);
    try {
        switch (commandLine.action) {
        case CommandLine::Action::Help:
            printOut(UsageText());
            return 0;
        case CommandLine::Action::Version:
            printOut(VersionText());
            return 0;
        case CommandLine::Action::UsageError:
            printError(commandLine.error);
            std::fputs(UsageText().toLocal8Bit().constData(), stderr);
            return 2;
        case CommandLine::Action::Run:
            return run(argv[0], commandLine);
        }
    } catch (const Exception& error) {
        printError(error.message());
    } catch (const std::exception& error) {
        printError(QString::fromLocal8Bit(error.what()));
    }
    return 1;
}
