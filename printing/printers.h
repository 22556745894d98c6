// The printers of the print server, one of them current; when the server
// has none or cannot be reached, the list holds the virtual printer only.
#pragma once

#include "printing/custom_printer.h"

#include <QStringList>

#include <memory>
#include <vector>

class TfrxPrinters {
public:
    TfrxPrinters();
    ~TfrxPrinters();
    TfrxPrinters(const TfrxPrinters&) = delete;
    TfrxPrinters& operator=(const TfrxPrinters&) = delete;

    void Clear();
    // Reads the server's queues into the list (the list is emptied first).
    void FillPrinters();
    // Fills the list again and makes the default printer current; the
    // virtual printer when the server offers none.
    void Reload();
    // None for an index outside the list.
    TfrxCustomPrinter* PrinterAt(int index) const;
    // Letter case ignored; -1 when not listed.
    int IndexOfPrinter(const QString& name) const;
    // -1 chooses the default printer; the chosen printer reads its device.
    void SetPrinterIndex(int index);
    int PrinterIndex() const { return printerIndex_; }
    TfrxCustomPrinter* CurrentPrinter() const { return PrinterAt(printerIndex_); }
    // The server's default queue; empty when it names none.
    QString DefaultPrinterName() const;
    const QStringList& Printers() const { return names_; }
    bool HasPhysicalPrinters() const { return hasPhysicalPrinters_; }
    // Why no physical printer is listed (the server's answer), else empty.
    const QString& FillError() const { return fillError_; }

private:
    bool hasPhysicalPrinters_ = false;
    QStringList names_;
    int printerIndex_ = -1;
    std::vector<std::unique_ptr<TfrxCustomPrinter>> printers_;
    QString defaultName_;
    QString fillError_;
};

// The process-wide list, filled on first use.
TfrxPrinters& PrinterList();
