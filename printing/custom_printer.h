// One printer as the report sees it: name, papers and paper sources with
// their platform numbers, resolution, current paper and unprintable margins
// in millimetres, and the job operations a print run drives.
#pragma once

#include "printing/numbered_names.h"
#include "printing/printer_canvas.h"
#include "report/report_page.h"

#include <QByteArray>
#include <QPoint>
#include <QString>

class QWidget;

// Duplex values as a device takes them; the print options' duplex mode
// (0 device default, 1 vertical, 2 horizontal, 3 simplex) is one less.
enum TfrxDeviceDuplex { ddSimplex = 1, ddVertical = 2, ddHorizontal = 3 };

// Paper source number of automatic selection.
constexpr int BinAuto = 7;

class TfrxCustomPrinter {
public:
    TfrxCustomPrinter(QString name, QString port);
    virtual ~TfrxCustomPrinter() = default;
    TfrxCustomPrinter(const TfrxCustomPrinter&) = delete;
    TfrxCustomPrinter& operator=(const TfrxCustomPrinter&) = delete;

    // Reads the device once; afterwards Initialized tells whether it worked.
    virtual void InitPrinter() = 0;
    // Drops the document being printed; nothing of it reaches the device.
    virtual void AbortJob() = 0;
    virtual void StartJob() = 0;
    virtual void StartPrintPage() = 0;
    virtual void EndPrintPage() = 0;
    // Hands the document to the device; raises Exception when it refuses.
    virtual void EndJob() = 0;
    virtual void StartRawJob() = 0;
    virtual void WriteRaw(const QByteArray& data) = 0;
    virtual void EndRawJob() = 0;
    // The paper for layout (no job open). False when the device could not
    // be measured with it; the previous paper then stays.
    virtual bool SetPaperView(int paper, double width, double height, TPrinterOrientation orientation) = 0;
    // The paper and device settings of the pages that follow.
    virtual bool SetPaperForPrint(int paper, double width, double height, TPrinterOrientation orientation, int bin,
                                  int duplex, int copies) = 0;
    // Our own dialog for paper source and duplex; true on OK.
    virtual bool ShowPrinterProperties(QWidget* parent);

    // Position of the paper number in Papers, or -1.
    int PaperIndex(int paper) const;
    // Number of the paper of that name (letter case ignored); the custom
    // entry's 256 when no paper has the name.
    int PaperNameToNumber(const QString& name) const;

    // The surface pages are drawn on between StartPrintPage and EndPrintPage,
    // in device pixels from the corner of the printable area.
    virtual TfrxPrinterCanvas& PrinterCanvas() = 0;

    const QString& Name() const { return name_; }
    const QString& Port() const { return port_; }
    const NumberedNames& Papers() const { return papers_; }
    const NumberedNames& Bins() const { return bins_; }
    bool Initialized() const { return initialized_; }
    bool Printing() const { return printing_; }
    QPoint DPI() const { return dpi_; }
    int Paper() const { return paper_; }
    double PaperWidth() const { return paperWidth_; }
    double PaperHeight() const { return paperHeight_; }
    TPrinterOrientation Orientation() const { return orientation_; }
    double LeftMargin() const { return leftMargin_; }
    double TopMargin() const { return topMargin_; }
    double RightMargin() const { return rightMargin_; }
    double BottomMargin() const { return bottomMargin_; }
    int DefaultPaper() const { return defaultPaper_; }
    double DefaultPaperWidth() const { return defaultPaperWidth_; }
    double DefaultPaperHeight() const { return defaultPaperHeight_; }
    TPrinterOrientation DefaultOrientation() const { return defaultOrientation_; }
    int DefaultBin() const { return defaultBin_; }
    int DefaultDuplex() const { return defaultDuplex_; }
    // Chosen in the properties dialog for the next job; -1 when not chosen.
    int Bin = -1;
    int Duplex = -1;
    // Document name for the print queue.
    QString Title;
    // Where the document goes instead of the device; empty for the device.
    QString FileName;

protected:
    // Both paper lists start with their fixed first entry.
    void ResetLists();

    QString name_;
    QString port_;
    NumberedNames papers_;
    NumberedNames bins_;
    bool initialized_ = false;
    bool printing_ = false;
    QPoint dpi_{0, 0};
    int paper_ = 0;
    double paperWidth_ = 0;
    double paperHeight_ = 0;
    TPrinterOrientation orientation_ = poPortrait;
    double leftMargin_ = 0, topMargin_ = 0, rightMargin_ = 0, bottomMargin_ = 0;
    int defaultPaper_ = 0;
    double defaultPaperWidth_ = 0;
    double defaultPaperHeight_ = 0;
    TPrinterOrientation defaultOrientation_ = poPortrait;
    int defaultBin_ = BinAuto;
    int defaultDuplex_ = ddSimplex;
};
