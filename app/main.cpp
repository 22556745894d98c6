// Entry of vantor-protocol: reads the command line, starts the application and
// resolves the protocol's data file.
#include "app/batch_export.h"
#include "app/command_line.h"
#include "app/headless_run.h"
#include "app/main_window.h"
#include "app/data_file.h"
#include "app/document_kind.h"
#include "app/export_dialogs.h"
#include "app/protocol_template.h"
#include "app/protocol_values.h"
#include "app/script_folders.h"
#include "app/txt_export_printing.h"
#include "core/exception.h"
#include "core/xml/xml_exception.h"
#include "engine/engine_services.h"
#include "export/export_filters.h"
#include "mail/mail_export.h"
#include "platform/temp_file.h"
#include "platform/app_folder.h"
#include "preview/error_boundary.h"
#include "preview/preview_prompts.h"
#include "preview/preview_services.h"
#include "preview/qt_translations.h"
#include "printing/printing_services.h"
#include "resources/resources.h"
#include "script/script_messages.h"
#include "report/custom_export_filter.h"
#include "report/registries.h"
#include "report/report.h"

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <unistd.h>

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
// what is missing and what works without one.
bool haveDisplay()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// A data file that is not there still gives the protocol, with its fields
// empty; the operator is told why. The warning, or empty when the file is there.
QString missingDataFileWarning(const QString& dataFile)
{
    if (DataFileExists(dataFile))
        return QString();
    printError(QStringLiteral("warning: data file \"%1\" not found; the protocol's fields are empty").arg(dataFile));
    return Resources().Get(QStringLiteral("clDataFileMissing")).arg(QDir::toNativeSeparators(dataFile));
}

// Qt warns on every start when the session has no runtime folder, and then
// makes the one it would use anyway: make it quietly, as the session would.
void ensureRuntimeFolder()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const QString folder = QDir::tempPath() + QStringLiteral("/runtime-") + QString::number(getuid());
    if (QDir().mkpath(folder)) {
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
    }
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

// The protocol in its preview window; closing the preview ends the program.
int runWindowed(char* program, const CommandLine& commandLine)
{
    // Qt's own options stay out of the application object: every argument here
    // belongs to the program, even one that looks like "-style".
    int qtArgc = 1;
    char* qtArgv[] = {program, nullptr};
    TfrxApplication application(qtArgc, qtArgv);
    QApplication::setApplicationDisplayName(Resources().Get(QStringLiteral("clAppTitle")));
    // The main window is never shown; its close ends the loop, not the last window.
    QApplication::setQuitOnLastWindowClosed(false);
    InstallQtTranslations();

    // Script error texts come from the resource table, in Russian.
    ConnectScriptMessages(Resources());
    RegisterEngineServices();
    RegisterPreviewServices();
    RegisterPrintingServices();
    RegisterTxtExportPrinting();
    // The registry is made before the filters that enter it, so that it is
    // destroyed after them at exit and their leaving finds it still there.
    frxExportFilters();
    RegisterMailExport();
    RegisterExportFilters();
    RegisterExportDialogs();

    // The data file is resolved before the report first asks for a value;
    // every value is read afresh from it.
    // A prepared report brings its pages: no data file is read for it.
    const QString dataFile = ResolveDataFilePath(commandLine.arguments, applicationFolder());
    const QString missing = commandLine.openFile.isEmpty() ? missingDataFileWarning(dataFile) : QString();
    try {
        TReportForm window(dataFile, commandLine.templateFile, commandLine.openFile);
        window.SetStartNotice(missing);
        window.frxReport1().AllowedScriptFolders = AllowedScriptFolders(commandLine.scriptFolders);
        QObject::connect(&window, &TReportForm::ClosedSignal, &application, &QCoreApplication::quit);
        window.FormCreate();
        // The preview's close request is queued for the window; it may already
        // have been handled by the preview's own event loop on its way out.
        if (!window.Closed())
            QApplication::exec();
    } catch (...) {
        // The operator of a windowed run reads errors in a message box; the
        // exit code still tells a calling script that nothing was shown.
        const QString message = DescribeCurrentException();
        printError(message);
        previewPrompts().error(nullptr, message);
        return 1;
    }
    return 0;
}

// One headless run of a report: the protocol of one data file (or a prepared
// report) saved, exported or printed.
int runHeadlessReport(const CommandLine& commandLine)
{
    TfrxReport report;
    report.AllowedScriptFolders = AllowedScriptFolders(commandLine.scriptFolders);
    if (!commandLine.openFile.isEmpty())
        return RunHeadless(commandLine, report);
    const ProtocolValues values(ResolveDataFilePath(commandLine.arguments, applicationFolder()));
    missingDataFileWarning(values.DataFilePath());
    LoadReportTemplate(report, commandLine.templateFile);
    ConnectProtocolValues(report, values,
                          commandLine.templateFile.isEmpty() ? ValueScope::EveryName : ValueScope::DataKeysAndVariables);
    NameProtocolReport(report, values);
    return RunHeadless(commandLine, report);
}

// Saving, exporting and printing without a window, for scripts and servers.
// Painting and the print dialogs' classes still need an application object:
// without a display it runs on the offscreen platform.
int runHeadless(char* program, const CommandLine& commandLine)
{
    if (!haveDisplay())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    char* qtArgv[] = {program, nullptr};
    QApplication application(qtArgc, qtArgv);

    ConnectScriptMessages(Resources());
    RegisterEngineServices();
    RegisterPrintingServices();
    RegisterTxtExportPrinting();
    // The registry is made before the filters that enter it (see runWindowed).
    frxExportFilters();
    RegisterMailExport();
    RegisterExportFilters();

    // The program's own lines on standard error, one message each.
    SetErrorPresenter([](const QString&, const QString& text) { printError(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n  "))); });

    if (commandLine.outputDir.isEmpty())
        return runHeadlessReport(commandLine);
    const TfrxCustomExportFilter* filter = ExportFilterNamed(commandLine.exportFormat);
    if (!filter)
        return 1;
    return RunBatch(QCoreApplication::applicationFilePath(), commandLine, filter->FileExtension, runHeadlessReport);
}

int run(char* program, const CommandLine& commandLine)
{
    // Left alone, not refused: the program that starts this one may pass more
    // than the data file. Said on standard error so that a typing mistake shows.
    if (!commandLine.ignoredArguments.isEmpty())
        printError(QStringLiteral("warning: only the first name is used; ignored: \"%1\"")
                       .arg(commandLine.ignoredArguments.join(QStringLiteral("\", \""))));
    // Temporary files of runs that were killed before they could remove them.
    RemoveTempFileLeftovers();
    if (!commandLine.saveTemplateFile.isEmpty())
        return saveTemplate(program, commandLine);
    if (commandLine.Headless())
        return runHeadless(program, commandLine);
    if (!haveDisplay()) {
        printError(QStringLiteral("no display to show the protocol on (neither DISPLAY nor WAYLAND_DISPLAY "
                                  "is set); use --export FORMAT --output FILE to write it without one"));
        return 2;
    }
    // Platforms that draw into memory show no window: the preview would wait
    // for an operator who can never see it.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.startsWith("offscreen") || platform.startsWith("minimal")) {
        printError(QStringLiteral("no display to show the protocol on (QT_QPA_PLATFORM=%1 draws no window); "
                                  "use --export FORMAT --output FILE to write it without one")
                       .arg(QString::fromLocal8Bit(platform)));
        return 2;
    }
    return runWindowed(program, commandLine);
}

} // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments += QString::fromLocal8Bit(argv[i]);

    CommandLine commandLine = ParseCommandLine(arguments);
    TakeDocumentArgument(commandLine);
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
            ensureRuntimeFolder();
            return run(argv[0], commandLine);
        }
    } catch (const Exception& error) {
        printError(DescribeError(error));
    } catch (const std::exception& error) {
        printError(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        printError(Resources().Get(QStringLiteral("clUnknownError")));
    }
    return 1;
}
