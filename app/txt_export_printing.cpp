/*
 * Supplies the text export's printing hooks. Every run gets a printer check and a raw-job sender.
 * The windowed run also gets a print dialog, fed through an adapter over the filter's printer
 * types, and the preview access for the setup dialog. Raw data goes to the printer list's current
 * printer in slices.
 */
#include "app/txt_export_printing.h"

#include "core/exception.h"
#include "export/text/txt_export.h"
#include "preview/txt_export_dialog.h"
#include "printing/printers.h"
#include "printing/prn_init_dialog.h"

#include <QSize>

namespace {

// The document is handed over as it is read from the file, in blocks.
constexpr qsizetype kBlock = 1024;

void printRaw(const QString& title, const QByteArray& data)
{
    TfrxCustomPrinter* printer = PrinterList().CurrentPrinter();
    // Without a current printer the error is raised before Title is set or any job is started.
    if (!printer)
        throw Exception(QStringLiteral("Printer selected is not valid"));
    printer->Title = title;
    printer->StartRawJob();
    // A 2500-byte document goes as slices at 0, 1024 and 2048, the last one 452 bytes long; empty
    // data opens and ends a job with no writes.
    for (qsizetype at = 0; at < data.size(); at += kBlock)
        printer->WriteRaw(data.mid(at, kBlock));
    printer->EndRawJob();
}

// The export's printer types as the print dialog edits them.
class ExportChoices : public PrnInitChoices {
public:
    explicit ExportChoices(TfrxTXTExport& filter) : filter_(filter) {}

    QStringList TypeNames() const override
    {
        QStringList names;
        for (int i = 0; i < filter_.PrinterTypeCount(); ++i)
            names += QString::fromLatin1(filter_.PrinterTypes.Type(i).Name);
        return names;
    }
    int SelectedType() const override { return filter_.SelectedPrinterType; }
    void SelectType(int type) override
    {
        if (type >= 0 && type < filter_.PrinterTypeCount())
            filter_.SelectedPrinterType = type;
    }
    QStringList CommandNames(int type) const override
    {
        QStringList names;
        if (type < 0 || type >= filter_.PrinterTypeCount())
            return names;
        for (const TfrxPrinterCommand& command : filter_.PrinterTypes.Type(type).Commands)
            names += QString::fromLatin1(command.Name);
        return names;
    }
    bool CommandEnabled(int type, int command) const override
    {
        const TfrxPrinterCommand* found = find(type, command);
        return found && found->Enabled;
    }
    void SetCommandEnabled(int type, int command, bool enabled) override
    {
        // find returns a const pointer only because it is a const method; the command belongs to
        // the filter, which is held by non-const reference.
        if (auto* found = const_cast<TfrxPrinterCommand*>(find(type, command)))
            found->Enabled = enabled;
    }
    void LoadSettings(const QString& fileName) override { filter_.LoadPrinterSettings(fileName); }
    void SaveSettings(const QString& fileName) const override { filter_.SavePrinterSettings(fileName); }

private:
    // Both indices are bounds-checked; an out-of-range type or command gives null, which callers
    // read as disabled or leave unchanged.
    const TfrxPrinterCommand* find(int type, int command) const
    {
        if (type < 0 || type >= filter_.PrinterTypeCount())
            return nullptr;
        const auto& commands = filter_.PrinterTypes.Type(type).Commands;
        return command >= 0 && command < int(commands.size()) ? &commands[std::size_t(command)] : nullptr;
    }

    TfrxTXTExport& filter_;
};

} // namespace

void RegisterTxtExportPrinting()
{
    TxtExportPrinting& printing = txtExportPrinting();
    printing.hasPrinters = [] { return PrinterList().HasPhysicalPrinters(); };
    printing.printRaw = printRaw;
}

void RegisterTxtExportDialogs()
{
    txtExportPrinting().printDialog = [](TfrxTXTExport& filter) {
        ExportChoices choices(filter);
        TfrxPrnInit dialog(choices);
        // Type and command edits go straight to the filter through choices, so Copies is the only
        // value set here, and only on acceptance.
        if (dialog.exec() != QDialog::Accepted)
            return false;
        filter.Copies = quint16(dialog.Copies());
        return true;
    };
    TxtExportPreviewAccess access;
    access.makePreviewInstance = []() -> std::unique_ptr<TfrxCustomExportFilter> {
        auto instance = std::make_unique<TfrxTXTExport>(nullptr, true);
        instance->PreviewInstance = true;
        return instance;
    };
    access.pageSize = [](const TfrxCustomExportFilter& instance) {
        const auto* text = ClassCast<const TfrxTXTExport>(&instance);
        // An instance that is not a text export gives an empty size; otherwise the width is the
        // line width and the height the line count.
        return text ? QSize(text->MaxLineWidth, text->LineCount) : QSize();
    };
    RegisterTxtExportDialog(std::move(access));
}
