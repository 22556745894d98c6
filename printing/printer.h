// A printer of the print server: its queue's papers, paper sources, duplex
// and resolution read once, and jobs drawn into a PDF document at the
// printer's resolution that the server receives whole.
#pragma once

#include "printing/custom_printer.h"

#include <QMarginsF>

#include <map>
#include <memory>
#include <vector>

class TfrxPrinter : public TfrxCustomPrinter {
public:
    TfrxPrinter(QString name, QString port);
    ~TfrxPrinter() override;

    void InitPrinter() override;
    void AbortJob() override;
    void StartJob() override;
    void StartPrintPage() override;
    void EndPrintPage() override;
    void EndJob() override;
    void StartRawJob() override;
    void WriteRaw(const QByteArray& data) override;
    void EndRawJob() override;
    bool SetPaperView(int paper, double width, double height, TPrinterOrientation orientation) override;
    bool SetPaperForPrint(int paper, double width, double height, TPrinterOrientation orientation, int bin,
                          int duplex, int copies) override;
    TfrxPrinterCanvas& PrinterCanvas() override;

    // Why the printer could not be read, when Initialized is false.
    const QString& InitError() const { return initError_; }
    // The server's job numbers of the documents handed over by the last job
    // (more than one when its pages needed different paper sources).
    const std::vector<int>& SubmittedJobs() const { return submitted_; }

    // What a job part is sent with: queue options that hold for all its pages.
    struct JobOptions {
        QByteArray mediaSource; // empty: the queue's own choice
        QByteArray sides;       // empty: the queue's default
        int copies = 1;
        friend bool operator==(const JobOptions&, const JobOptions&) = default;
    };

private:
    struct Document;

    bool SetPaper(int paper, double width, double height, TPrinterOrientation orientation);
    void OpenDocument();
    void CloseDocument(bool submit);
    void Submit(const QByteArray& data, const char* format, const JobOptions& options);

    QString initError_;
    std::map<int, QMarginsF> paperMargins_; // of each paper in portrait, mm
    QMarginsF defaultMargins_;
    std::map<int, QByteArray> binKeywords_;
    JobOptions pending_;
    std::unique_ptr<Document> document_;
    QByteArray raw_;
    bool rawOpen_ = false;
    std::vector<int> submitted_;
};
