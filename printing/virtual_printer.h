// The printer that stands in when the machine has none: the whole paper
// table, 600 dpi and 5 mm margins, so that page setup and layout keep
// working. It prints nothing.
#pragma once

#include "platform/recording_canvas.h"
#include "printing/custom_printer.h"

class TfrxVirtualPrinter : public TfrxCustomPrinter {
public:
    TfrxVirtualPrinter(QString name, QString port);

    void InitPrinter() override;
    void AbortJob() override {}
    void StartJob() override {}
    void StartPrintPage() override {}
    void EndPrintPage() override {}
    void EndJob() override {}
    void StartRawJob() override {}
    void WriteRaw(const QByteArray&) override {}
    void EndRawJob() override {}
    bool SetPaperView(int paper, double width, double height, TPrinterOrientation orientation) override;
    bool SetPaperForPrint(int paper, double width, double height, TPrinterOrientation orientation, int bin,
                          int duplex, int copies) override;
    bool ShowPrinterProperties(QWidget*) override { return false; }
    TfrxPrinterCanvas& PrinterCanvas() override { return canvas_; }

private:
    void SetPaper(int paper, double width, double height, TPrinterOrientation orientation);

    RecordingCanvas sink_{600, 600, true};
    TfrxPrinterCanvas canvas_{sink_};
};
