// Fuzz target for the XML document codec: any bytes, read whole and partially,
// then every unloaded element brought back and the tree written out again.
// Errors with a message are the expected outcome for most inputs; crashes,
// hangs and sanitizer reports are the findings.
#include "core/exception.h"
#include "core/xml/xml_document.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void Exercise(TfrxXMLDocument& doc)
{
    std::vector<TfrxXMLItem*> pending{&doc.Root()};
    while (!pending.empty()) {
        TfrxXMLItem* item = pending.back();
        pending.pop_back();
        try {
            doc.LoadItem(*item);
            item->Prop("Name");
            item->SetProp("l", item->Prop("t"));
        } catch (const Exception&) {
        }
        for (int i = 0; i < item->Count(); ++i)
            pending.push_back(&item->Items(i));
    }
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    try {
        doc.SaveToStream(out);
    } catch (const Exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const bool partial : {false, true}) {
        auto stream = std::make_unique<QBuffer>();
        stream->setData(bytes);
        stream->open(QIODevice::ReadOnly);
        TfrxXMLDocument doc;
        try {
            doc.LoadFromStream(std::move(stream), partial);
        } catch (const Exception&) {
        }
        Exercise(doc);
    }
    return 0;
}
