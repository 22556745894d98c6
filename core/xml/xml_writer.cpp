#include "core/xml/xml_writer.h"

#include "core/exception.h"
#include "core/xml/xml_item.h"
#include "core/xml/xml_reader.h"

#include <QIODevice>

#include <vector>

namespace {

constexpr qsizetype kFlushSize = 4096;

QByteArray StartTag(const TfrxXMLItem& item)
{
    QByteArray attributes;
    if (!item.Text().isEmpty() || item.Unloadable()) {
        attributes = item.Text();
        if (!attributes.startsWith(' '))
            attributes.prepend(' ');
        if (item.Unloadable()) {
            if (!attributes.endsWith(' '))
                attributes += ' ';
            attributes += "ld=\"0\"";
        }
    }
    QByteArray line = '<' + item.Name() + attributes;
    if (item.Count() > 0)
        line += '>';
    else if (!item.Value().isEmpty())
        line += '>' + item.Value() + "</" + item.Name() + '>';
    else
        line += "/>";
    return line;
}

} // namespace

TfrxXMLWriter::TfrxXMLWriter(QIODevice& stream) : stream_(stream) {}

void TfrxXMLWriter::WriteHeader()
{
    WriteLine(0, QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
    Flush();
}

void TfrxXMLWriter::WriteRootItem(TfrxXMLItem& item)
{
    // Depth-first with an explicit stack: trees built in memory have no depth limit.
    struct Frame {
        TfrxXMLItem* item;
        int next;
        int level;
        bool reloaded;
    };
    std::vector<Frame> open;

    auto start = [&](TfrxXMLItem& current, int level) {
        bool reloaded = false;
        if (current.Unloadable() && !current.Loaded()) {
            if (!backingStream_)
                throw Exception(QStringLiteral("The unloaded XML element \"%1\" cannot be written: its stored copy is not available")
                                    .arg(QString::fromUtf8(current.Name().left(64))));
            TfrxXMLReader reader(*backingStream_);
            reader.ReadUnloadedItem(current);
            reloaded = true;
        }
        WriteLine(level, StartTag(current));
        if (current.Count() > 0) {
            open.push_back({&current, 0, level, reloaded});
        } else if (reloaded) {
            current.Clear();
            current.SetLoaded(false);
        }
    };

    start(item, 0);
    while (!open.empty()) {
        Frame& top = open.back();
        if (top.next < top.item->Count()) {
            TfrxXMLItem& child = top.item->Items(top.next++);
            start(child, top.level + 2);
            continue;
        }
        WriteLine(top.level, "</" + top.item->Name() + '>');
        if (top.reloaded) {
            top.item->Clear();
            top.item->SetLoaded(false);
        }
        open.pop_back();
    }
    Flush();
}

void TfrxXMLWriter::WriteLine(int level, const QByteArray& line)
{
    if (autoIndent_)
        buffer_.append(level, ' ');
    buffer_ += line;
    if (autoIndent_)
        buffer_ += "\r\n";
    if (buffer_.size() > kFlushSize)
        Flush();
}

void TfrxXMLWriter::Flush()
{
    if (buffer_.isEmpty())
        return;
    const qint64 size = buffer_.size();
    const qint64 written = stream_.write(buffer_);
    buffer_.clear();
    if (written != size)
        throw Exception(QStringLiteral("Stream write error: %1").arg(stream_.errorString()));
}
