#include "app/headless_run.h"

#include "app/command_line.h"
#include "core/exception.h"
#include "core/xml/xml_exception.h"
#include "export/export_formats.h"
#include "export/image/image_export.h"
#include "printing/printing_services.h"
#include "report/custom_export_filter.h"
#include "report/custom_preview_pages.h"
#include "report/report.h"

#include <cstdio>

namespace {

void printError(const QString& message)
{
    std::fprintf(stderr, "vantor-protocol: %s\n", message.toLocal8Bit().constData());
}

bool exportTo(TfrxReport& report, const CommandLine& commandLine)
{
    const QString& format = commandLine.exportFormat;
    const QString& fileName = commandLine.outputFile;
    TfrxCustomExportFilter* filter = FindExportFilter(format);
    if (!filter) {
        printError(QStringLiteral("unknown export format \"%1\"; this program exports %2")
                       .arg(format, ExportFormatNames().join(QStringLiteral(", "))));
        return false;
    }
    if (auto* picture = ClassCast<TfrxCustomImageExport>(filter); picture && commandLine.dpi > 0)
        picture->Resolution = commandLine.dpi;
    filter->ShowDialog = false;
    filter->ShowProgress = false;
    filter->OverwritePrompt = false;
    filter->FileName = fileName;
    if (!report.Export(filter)) {
        printError(QStringLiteral("export to \"%1\" failed").arg(fileName));
        return false;
    }
    return true;
}

} // namespace

int RunHeadless(const CommandLine& commandLine, TfrxReport& report)
{
    // A resolution for a format that has none is bad usage, found before
    // the report is prepared (an unknown format is reported where the export runs).
    if (commandLine.dpi > 0) {
        TfrxCustomExportFilter* filter = FindExportFilter(commandLine.exportFormat);
        if (filter && !ClassCast<TfrxCustomImageExport>(filter)) {
            printError(QStringLiteral("option \"--dpi\" applies to the picture formats, not to \"%1\"")
                           .arg(commandLine.exportFormat));
            return 2;
        }
    }
    // Nothing here may wait for an operator: errors go to standard error.
    report.EngineOptions().NewSilentMode = simMessageBoxes;
    report.ShowProgress = false;
    // Finished pages go to the file cache once the pages in memory pass the
    // budget, so memory stays flat however long the report. The default
    // budget keeps the whole process near 46 MiB on 1 000 pages and 50 MiB
    // on 10 000 (bench/README.md).
    report.EngineOptions().UseFileCache = true;
    report.EngineOptions().MaxMemSize = commandLine.maxMemory > 0 ? commandLine.maxMemory : 4;
    // Exports and printing go through the pages once, in order: pages kept
    // built for a return that never comes would only hold memory.
    report.PreviewOptions().PagesInCache = 2;

    if (!commandLine.openFile.isEmpty()) {
        try {
            report.PreviewPages()->LoadFromFile(commandLine.openFile, true);
        } catch (const Exception& error) {
            // The store's messages say what is wrong, not with which file.
            const QString text = DescribeError(error);
            // The store's messages say what is wrong, not always with which file.
            throw Exception(text.contains(commandLine.openFile) ? text
                                                                 : QStringLiteral("%1: %2").arg(commandLine.openFile, text));
        }
    } else if (!report.PrepareReport()) {
        // The errors of the run were shown already; a run that failed
        // without naming a reason says so itself.
        if (report.Errors.Items().isEmpty())
            printError(QStringLiteral("the report could not be prepared"));
        return 1;
    }
    if (!commandLine.saveFile.isEmpty())
        report.PreviewPages()->SaveToFile(commandLine.saveFile);
    if (!commandLine.exportFormat.isEmpty() && !exportTo(report, commandLine))
        return 1;
    if (commandLine.print
        && !PrintPreparedReport(report, commandLine.printer, commandLine.copies, commandLine.pages)) {
        printError(QStringLiteral("printing failed"));
        return 1;
    }
    return 0;
}
