// A printer for the job tests that writes down what a job asked of it: the
// sheet set-ups, job and page calls, and the texts drawn on each sheet.
#pragma once

#include "platform/recording_canvas.h"
#include "printing/custom_printer.h"

#include <QStringList>

#include <vector>

class RecordingPrinter : public TfrxCustomPrinter {
public:
    struct Sheet {
        QStringList texts; // "Страница 3 at 20,10"
        QString setup;     // the set-up in force when the sheet started
    };

    explicit RecordingPrinter(double margin = 0, int dpi = 96);

    void InitPrinter() override {}
    void AbortJob() override { calls.append(QStringLiteral("abort")); printing_ = false; }
    void StartJob() override { calls.append(QStringLiteral("start")); printing_ = true; }
    void StartPrintPage() override;
    void EndPrintPage() override;
    void EndJob() override { calls.append(QStringLiteral("end")); printing_ = false; }
    void StartRawJob() override {}
    void WriteRaw(const QByteArray&) override {}
    void EndRawJob() override {}
    bool SetPaperView(int paper, double width, double height, TPrinterOrientation orientation) override;
    bool SetPaperForPrint(int paper, double width, double height, TPrinterOrientation orientation, int bin,
                          int duplex, int copies) override;
    TfrxPrinterCanvas& PrinterCanvas() override { return canvas_; }

    void AddBin(const QString& name, int number) { bins_.Add(name, number); }

    // The text of each sheet, joined by "+" for sheets that carry several pages.
    QStringList SheetTexts() const;

    QStringList calls;       // "start", "setup …", "page", "end", "abort"
    std::vector<Sheet> sheets;

private:
    void SetPaper(int paper, double width, double height, TPrinterOrientation orientation);

    double margin_;
    QString setup_;
    RecordingCanvas device_;
    TfrxPrinterCanvas canvas_{device_};
};
