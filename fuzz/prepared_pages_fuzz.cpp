// Fuzz target for prepared-report files: any bytes loaded into a store (whole
// and with partial loading), every page rebuilt and drawn, the store saved
// and loaded again. Errors with a message are the expected outcome for most
// inputs; crashes, hangs and sanitizer reports are the findings.
#include "core/exception.h"
#include "engine/preview_pages.h"
#include "platform/recording_canvas.h"
#include "report/report.h"

#include <QBuffer>
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>

namespace {

void Exercise(TfrxPreviewPages& pages)
{
    RecordingCanvas canvas;
    for (int i = 0; i < pages.Count() && i < 16; ++i) {
        try {
            pages.PageSize(i);
            pages.DrawPage(i, canvas, 0.5, 0.5, 3, 4);
        } catch (const Exception&) {
            // A page element that does not build is refused on its own.
        }
    }
}

void LoadSaveLoad(const QByteArray& bytes, bool partial)
{
    TfrxReport report;
    TfrxPreviewPages pages(&report);
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    try {
        pages.LoadFromStream(in, partial);
    } catch (const Exception&) {
        return;
    }
    Exercise(pages);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    try {
        pages.SaveToStream(out);
    } catch (const Exception&) {
        return;
    }
    TfrxPreviewPages again(&report);
    QBuffer back;
    back.setData(out.data());
    back.open(QIODevice::ReadOnly);
    again.LoadFromStream(back, false); // what was saved must load
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    SetErrorPresenter([](const QString&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    LoadSaveLoad(bytes, false);
    LoadSaveLoad(bytes, true);
    return 0;
}
