// Fuzz target for pictures: any bytes handed to a picture view as a stream
// (with and without the leading length header), and the same bytes read as
// the stored "Data" entry of a report file. A clear failure and an empty
// picture are the expected outcome for most inputs; crashes, hangs, sanitizer
// reports and oversized allocations are the findings.
#include "report/picture_view.h"

#include <QBuffer>
#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void FromStream(const QByteArray& bytes, bool fromStart)
{
    TfrxPictureView view;
    view.SetAutoSize(true);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    if (!fromStart)
        buffer.seek(bytes.size() / 3);
    const uint32_t result = view.LoadPictureFromStream(buffer, fromStart);
    // A success is a real picture of bounded size; a failure leaves none.
    if (result == 0) {
        const TPicture& p = view.Picture();
        if (p.IsEmpty() || p.Image().isNull() || qint64(p.Width()) * p.Height() > kMaxPicturePixels)
            std::abort();
    } else if (result == TfrxPictureView::E_INVALIDARG) {
        if (!view.Picture().IsEmpty() && !bytes.isEmpty())
            std::abort();
    } else {
        std::abort();
    }
}

void FromStoredData(const QByteArray& bytes)
{
    TPicture picture;
    picture.LoadData(bytes);
    TPicture again;
    again.LoadData(picture.SaveData());
    if (again.IsEmpty() != picture.IsEmpty())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    FromStream(bytes, true);
    FromStream(bytes, false);
    FromStoredData(bytes);
    return 0;
}
