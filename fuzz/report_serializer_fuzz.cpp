// Fuzz target for report files: any bytes loaded as a report (the XML reader,
// the serializer, PropData, references, the data page and the password
// check), the result saved and loaded again, and the same bytes applied as
// the attribute text of a text object. Errors with a message are the expected
// outcome for most inputs; crashes, hangs and sanitizer reports are the findings.
#include "core/exception.h"
#include "report/bands.h"
#include "report/memo_view.h"
#include "report/report.h"
#include "report/report_page.h"
#include "report/serializer/xml_serializer.h"

#include <QBuffer>
#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

namespace {

void LoadSaveLoad(const QByteArray& bytes)
{
    TfrxReport report;
    report.EngineOptions().NewSilentMode = simSilent;
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    report.LoadFromStream(in);

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    try {
        report.SaveToStream(out);
    } catch (const Exception&) {
        return;
    }
    TfrxReport again;
    again.EngineOptions().NewSilentMode = simSilent;
    QBuffer back;
    back.setData(out.data());
    back.open(QIODevice::ReadOnly);
    again.LoadFromStream(back);
}

void Attributes(const QByteArray& bytes)
{
    TfrxReport report;
    TfrxXMLSerializer serializer;
    serializer.Owner = &report;
    // First the report: a base report named there replaces its whole content.
    serializer.XMLToObj(bytes, report);
    auto* page = new TfrxReportPage(&report);
    auto* band = new TfrxReportTitle(page);
    auto* memo = new TfrxMemoView(band);
    serializer.XMLToObj(bytes, *memo);
    serializer.ResolveFixups();
    serializer.ObjToXML(*memo);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    SetErrorPresenter([](const QString&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    LoadSaveLoad(bytes);
    Attributes(bytes);
    return 0;
}
