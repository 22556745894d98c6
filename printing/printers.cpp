/*
 * Builds the printer list from the print server's queues, one printer object per queue plus a
 * parallel list of names, and keeps the index of the current printer. Reload fills the list and
 * falls back to a single virtual printer when nothing is read, so the list is never empty
 * afterwards. Making an index current makes that printer read its device.
 */
#include "printing/printers.h"

#include "printing/cups_library.h"
#include "printing/printer.h"
#include "printing/virtual_printer.h"
#include "resources/resources.h"


TfrxPrinters::TfrxPrinters()
{
    Reload();
}

TfrxPrinters::~TfrxPrinters() = default;

void TfrxPrinters::Clear()
{
    printers_.clear();
    names_.clear();
    printerIndex_ = -1;
}

void TfrxPrinters::FillPrinters()
{
    Clear();
    defaultName_.clear();
    fillError_.clear();
    const CupsLibrary& cups = Cups();
    // When the library itself could not be loaded, its error becomes the list's error and no
    // server is asked.
    if (!cups.Error.isEmpty()) {
        fillError_ = cups.Error;
        return;
    }
    cups_dest_t* dests = nullptr;
    // Asking the server directly, rather than browsing the network as well,
    // keeps the list to the queues it has and the answer immediate.
    http_t* http =
        cups.httpConnect2(cups.cupsServer(), cups.ippPort(), nullptr, AF_UNSPEC, cups.cupsEncryption(), 1, 5000, nullptr);
    if (!http) {
        fillError_ = QString::fromUtf8(cups.cupsLastErrorString());
        // The library may give no text for a failed connection, so the server's name is reported
        // instead.
        if (fillError_.isEmpty())
            fillError_ = QStringLiteral("no connection to %1").arg(QString::fromUtf8(cups.cupsServer()));
        return;
    }
    const int count = cups.cupsGetDests2(http, &dests);
    for (int i = 0; i < count; ++i) {
        // Instances ("queue/instance") are option sets of a queue, not printers.
        if (dests[i].instance)
            continue;
        const QString name = QString::fromUtf8(dests[i].name);
        printers_.push_back(std::make_unique<TfrxPrinter>(name, QString()));
        names_.append(name);
        if (dests[i].is_default)
            defaultName_ = name;
    }
    // An empty answer counts as an error only when the last status is above the success range; an
    // empty server that answers OK leaves no error.
    if (count == 0 && cups.cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE)
        fillError_ = QString::fromUtf8(cups.cupsLastErrorString());
    // The names were already copied into QStrings, so the destination array can be freed here.
    cups.cupsFreeDests(count, dests);
    cups.httpClose(http);
}

void TfrxPrinters::Reload()
{
    FillPrinters();
    if (!printers_.empty()) {
        hasPhysicalPrinters_ = true;
        const int index = IndexOfPrinter(DefaultPrinterName());
        // A default queue that is not listed, or no default at all, makes the first queue current.
        SetPrinterIndex(index == -1 ? 0 : index);
    } else {
        const QString name = Resources().Get(QStringLiteral("prVirtual"));
        printers_.push_back(std::make_unique<TfrxVirtualPrinter>(name, QString()));
        names_.append(name);
        hasPhysicalPrinters_ = false;
        SetPrinterIndex(0);
    }
}

TfrxCustomPrinter* TfrxPrinters::PrinterAt(int index) const
{
    if (index < 0 || index >= int(printers_.size()))
        return nullptr;
    return printers_[index].get();
}

int TfrxPrinters::IndexOfPrinter(const QString& name) const
{
    for (int i = 0; i < names_.size(); ++i)
        if (QString::localeAwareCompare(names_[i].toLower(), name.toLower()) == 0)
            return i;
    return -1;
}

void TfrxPrinters::SetPrinterIndex(int index)
{
    if (index == -1)
        index = IndexOfPrinter(DefaultPrinterName());
    // An index outside the list leaves no printer current, so CurrentPrinter returns null and no
    // printer is initialized.
    if (index < -1 || index >= int(printers_.size()))
        index = -1;
    printerIndex_ = index;
    if (TfrxCustomPrinter* printer = CurrentPrinter())
        printer->InitPrinter();
}

QString TfrxPrinters::DefaultPrinterName() const
{
    // A default kept as "name,driver,port" is known by its name part.
    return defaultName_.section(QLatin1Char(','), 0, 0);
}

TfrxPrinters& PrinterList()
{
    static TfrxPrinters list;
    return list;
}
