// The dot-matrix text export: every text object of a page on a grid of
// character cells, word-wrapped, aligned and optionally framed with line
// characters, written as lines of bytes for character printers. The file may
// start with the control sequences of a printer type and can be sent to a
// printer as raw jobs once it is written.
#pragma once

#include "export/text/dot_matrix_page.h"
#include "export/text/printer_types.h"
#include "report/custom_export_filter.h"

#include <QByteArray>

#include <functional>
#include <vector>

class QIODevice;
class TfrxTXTExport;

// What the export needs of printing, installed by the layers that have
// printers and windows (the export itself runs without either).
struct TxtExportPrinting {
    // Whether the system has a printer; printing is skipped without one.
    std::function<bool()> hasPrinters;
    // The print dialog: printer, printer type and commands, copies. True on OK.
    std::function<bool(TfrxTXTExport& filter)> printDialog;
    // One raw job of these bytes on the current printer under this title;
    // raises Exception when the printer does not take it.
    std::function<void(const QString& title, const QByteArray& data)> printRaw;
};
TxtExportPrinting& txtExportPrinting();

class TfrxTXTExport : public TfrxCustomExportFilter {
    VANTOR_PERSISTENT(TfrxTXTExport)
public:
    explicit TfrxTXTExport(TfrxComponent* owner = nullptr, bool unregistered = false);
    ~TfrxTXTExport() override;

    // A cell is 7 report pixels wide and 8 high at scale 1.0.
    double ScaleWidth = 1.0;
    double ScaleHeight = 1.0;
    // Frames of text objects drawn with line characters.
    bool Borders = false;
    // The box-drawing frame set instead of the simple one (the name is the
    // one stored settings carry).
    bool Pseudogrpahic = false;
    // A form feed after every page.
    bool PageBreaks = true;
    // Texts in the OEM code page (866) instead of the ANSI one (1251).
    bool OEMCodepage = false;
    bool EmptyLines = false;
    // The blank columns at the left of the page are kept.
    bool LeadSpaces = false;
    // The file is printed as raw jobs once written, and removed when every
    // copy was taken. Never for a subordinate export.
    bool PrintAfter = false;
    // The print dialog comes before printing.
    bool PrinterDialog = true;
    bool UseSavedProps = true;
    // Bytes written at the start of the file (control sequences; zero bytes allowed).
    QByteArray InitString;
    // Eleven frame characters replacing both built-in sets when not empty.
    QByteArray CustomFrameSet;
    // Texts lose their markup tags before layout.
    bool StripHTMLTags = false;

    TfrxPrinterTypes PrinterTypes = TfrxPrinterTypes::BuiltIn();
    int SelectedPrinterType = 0;
    quint16 Copies = 1;

    // The dialog's preview instance writes neither InitString nor the final form feed.
    bool PreviewInstance = false;
    // Of the last page: its longest line and the number of lines written.
    int MaxLineWidth = 0;
    int LineCount = 0;

    int PrinterTypeCount() const { return PrinterTypes.PrinterTypeCount(); }
    int AddPrinterType(const QByteArray& name) { return PrinterTypes.AddPrinterType(name); }
    void AddPrinterCommand(int type, const QByteArray& name, const QByteArray& on, const QByteArray& off)
    {
        PrinterTypes.AddPrinterCommand(type, name, on, off);
    }
    // InitString := the sequences of the selected type's commands.
    void BuildInitString();
    // The ".fpi" file of the selected type and its commands. Loading
    // selects the type it names and builds InitString; a file that cannot
    // be read, whose first line is no number or that names a type the table
    // lacks raises Exception and changes nothing.
    void LoadPrinterSettings(const QString& fileName);
    void SavePrinterSettings(const QString& fileName) const;

    // The frame characters in use: CustomFrameSet, else the box-drawing or
    // the simple set. A custom set of fewer than 11 characters cannot say
    // what every part of a frame looks like: the simple set stands in.
    QByteArray FrameSet() const;

    QString ExportDescription() const override;
    // The dialog runs also when an output stream is set: this export writes
    // the file the dialog chooses, never a stream.
    int ShowSetupDialog() override;
    bool StartExport() override;
    void StartExportPage(TfrxReportPage* page, int index) override;
    void ExportComponent(TfrxComponent* component) override;
    void EndExportPage(TfrxReportPage* page, int index) override;
    void EndExport() override;
    void OutputFinished(bool direct) override;

private:
    void printFile();

    QIODevice* out_ = nullptr;
    // What StartExport wrote before the text, taken off again when the
    // file is printed with the init string of that moment.
    QByteArray writtenInit_;
    std::vector<DotMatrixText> texts_;
    double rightEdge_ = 0;
    double bottomEdge_ = 0;
};
