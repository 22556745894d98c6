#include "app/headless_run.h"

#include "app/command_line.h"
#include "app/document_kind.h"
#include "app/terminal_progress.h"
#include "core/exception.h"
#include "core/xml/xml_exception.h"
#include "export/export_formats.h"
#include "export/image/image_export.h"
#include "export/text/txt_export.h"
#include "printing/printers.h"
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

// Printer text: its printer settings file, and printing it as raw jobs
// without asking anything. False, with the message given, when the settings
// file cannot be used or there is no such printer.
bool setUpRawPrinting(TfrxTXTExport& filter, const CommandLine& commandLine)
{
    if (!commandLine.printerSettings.isEmpty()) {
        try {
            filter.LoadPrinterSettings(commandLine.printerSettings);
        } catch (const Exception& error) {
            printError(error.message());
            return false;
        }
    }
    filter.PrintAfter = commandLine.printRaw;
    filter.PrinterDialog = false;
    filter.Copies = quint16(commandLine.copies);
    if (!commandLine.printRaw)
        return true;
    TfrxPrinters& printers = PrinterList();
    if (!printers.HasPhysicalPrinters()) {
        printError(printers.FillError().isEmpty()
                       ? QStringLiteral("there is no printer to print on")
                       : QStringLiteral("there is no printer to print on: %1").arg(printers.FillError()));
        return false;
    }
    if (!commandLine.printer.isEmpty()) {
        const int index = printers.IndexOfPrinter(commandLine.printer);
        if (index < 0) {
            printError(QStringLiteral("there is no printer \"%1\"; the printers are %2")
                           .arg(commandLine.printer, printers.Printers().join(QStringLiteral(", "))));
            return false;
        }
        printers.SetPrinterIndex(index);
    }
    return true;
}

bool exportTo(TfrxReport& report, const CommandLine& commandLine)
{
    const QString& format = commandLine.exportFormat;
    const QString& fileName = commandLine.outputFile;
    TfrxCustomExportFilter* filter = ExportFilterNamed(format);
    if (!filter)
        return false;
    if (auto* picture = ClassCast<TfrxCustomImageExport>(filter); picture && commandLine.dpi > 0)
        picture->Resolution = commandLine.dpi;
    if (auto* printerText = ClassCast<TfrxTXTExport>(filter); printerText && !setUpRawPrinting(*printerText, commandLine))
        return false;
    filter->ShowDialog = false;
    // The filter reports its pages only to the terminal's progress line.
    filter->ShowProgress = StandardErrorIsTerminal();
    filter->OverwritePrompt = false;
    filter->FileName = fileName;
    if (!report.Export(filter)) {
        printError(QStringLiteral("export to \"%1\" failed").arg(fileName));
        return false;
    }
    return true;
}

} // namespace

TfrxCustomExportFilter* ExportFilterNamed(const QString& format)
{
    TfrxCustomExportFilter* filter = FindExportFilter(format);
    if (!filter)
        printError(QStringLiteral("unknown export format \"%1\"; this program exports %2")
                       .arg(format, ExportFormatNames().join(QStringLiteral(", "))));
    return filter;
}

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
    if (commandLine.printRaw || !commandLine.printerSettings.isEmpty()) {
        const ExportFormat* format = FindExportFormat(commandLine.exportFormat);
        if (format && format->Kind != ExportFormatKind::PrinterText) {
            printError(QStringLiteral("options \"--print-raw\" and \"--printer-settings\" apply to printer text (prn), "
                                      "not to \"%1\"")
                           .arg(commandLine.exportFormat));
            return 2;
        }
    }
    // Nothing here may wait for an operator: errors go to standard error.
    report.EngineOptions().NewSilentMode = simMessageBoxes;
    report.ShowProgress = false;
    ShowProgressOnTerminal(report);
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
        LoadPreparedReport(report, commandLine.openFile);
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
