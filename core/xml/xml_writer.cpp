#include "core/xml/xml_writer.h"

#include "core/exception.h"
#include "core/xml/xml_item.h"
#include "core/xml/xml_reader.h"

#include <QIODevice>

#include <string>
#include <vector>

namespace {

constexpr size_t kFlushSize = 4096;

void append(std::string& out, const QByteArray& bytes)
{
    out.append(bytes.constData(), size_t(bytes.size()));
}

// Appends the element's start tag (its whole element when it has no
// children). Written straight into the output: every page of a long report
// passes here when it goes to the file cache, and building the tag in
// temporaries copied each page's attribute text three times.
void appendStartTag(std::string& out, const TfrxXMLItem& item)
{
    out += '<';
    append(out, item.Name());
    const QByteArray& text = item.Text();
    if (!text.isEmpty() || item.Unloadable()) {
        // The attributes are set off by one blank, kept when the text has it.
        if (!text.startsWith(' '))
            out += ' ';
        append(out, text);
        if (item.Unloadable()) {
            if (!text.isEmpty() && !text.endsWith(' '))
                out += ' ';
            out += "ld=\"0\"";
        }
    }
    if (item.Count() > 0) {
        out += '>';
    } else if (!item.Value().isEmpty()) {
        out += '>';
        append(out, item.Value());
        out += "</";
        append(out, item.Name());
        out += '>';
    } else {
        out += "/>";
    }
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
        startLine(level);
        appendStartTag(buffer_, current);
        endLine();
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
        startLine(top.level);
        buffer_ += "</";
        append(buffer_, top.item->Name());
        buffer_ += '>';
        endLine();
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
    startLine(level);
    append(buffer_, line);
    endLine();
}

void TfrxXMLWriter::startLine(int level)
{
    if (autoIndent_)
        buffer_.append(size_t(level), ' ');
}

void TfrxXMLWriter::endLine()
{
    if (autoIndent_)
        buffer_ += "\r\n";
    if (buffer_.size() > kFlushSize)
        Flush();
}

void TfrxXMLWriter::Flush()
{
    if (buffer_.empty())
        return;
    const qint64 size = qint64(buffer_.size());
    const qint64 written = stream_.write(buffer_.data(), size);
    // Cleared, its storage kept for the next lines.
    buffer_.clear();
    if (written != size)
        throw Exception(QStringLiteral("Stream write error: %1").arg(stream_.errorString()));
}
