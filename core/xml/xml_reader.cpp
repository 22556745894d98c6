#include "core/xml/xml_reader.h"

#include "core/exception.h"
#include "core/xml/xml_escape.h"
#include "core/xml/xml_exception.h"
#include "core/xml/xml_item.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Names in error details are cut short: a damaged file may hold a tag of megabytes.
QString Shown(const QByteArray& bytes)
{
    constexpr qsizetype kShown = 64;
    QString text = QString::fromUtf8(bytes.left(kShown));
    if (bytes.size() > kShown)
        text += QStringLiteral("...");
    return text;
}

bool SameName(QByteArrayView a, QByteArrayView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// "<a/>", "<a x="1"/>" and "<a x="1" />" have no children; the slash is dropped.
bool HasChildren(QByteArray& name, QByteArray& text)
{
    if (name.endsWith('/')) {
        name.chop(1);
        return false;
    }
    if (text.endsWith('/')) {
        text.chop(1);
        return false;
    }
    return true;
}

// Removes the mark ld="0" that the writer puts on unloadable elements. The
// writer appends it after a space, or as the only attribute, which the split
// of the tag at its first space leaves at the very start of the text.
bool TakeUnloadMark(QByteArray& text)
{
    static const QByteArray mark = QByteArrayLiteral(" ld=\"0\"");
    // Nearly every element is an object without the mark: a quick look for
    // its end spares them the lower-case copy.
    if (!text.contains("=\"0\""))
        return false;
    const QByteArray lower = text.toLower();
    if (lower.startsWith(QByteArrayView(mark).sliced(1))) {
        text.remove(0, mark.size() - 1);
        return true;
    }
    const qsizetype at = lower.indexOf(mark);
    if (at < 0)
        return false;
    text.remove(at, mark.size());
    return true;
}

void MarkUnloaded(TfrxXMLItem& item, qint64 start)
{
    item.Clear();
    item.SetOffset(start);
    item.SetUnloadable(true);
    item.SetLoaded(false);
}

} // namespace

TfrxXMLReader::TfrxXMLReader(QIODevice& stream)
    : stream_(stream), bufferStart_(stream.isSequential() ? 0 : stream.pos())
{
}

TfrxXMLReader::~TfrxXMLReader()
{
    if (!stream_.isSequential())
        stream_.seek(Position());
}

void TfrxXMLReader::SetPosition(qint64 value)
{
    // Checked first: seeking a writable buffer past its end would pad it with zeros.
    if (stream_.isSequential() || value < 0 || value > stream_.size() || !stream_.seek(value))
        throw TfrxInvalidXMLException(QStringLiteral("position %1 is outside the stream").arg(value), value);
    bufferStart_ = value;
    bufferFill_ = 0;
    readPos_ = 0;
}

bool TfrxXMLReader::Fill()
{
    bufferStart_ += bufferFill_;
    readPos_ = 0;
    bufferFill_ = 0;
    const qint64 n = stream_.read(buffer_, qint64(sizeof buffer_));
    // A read error taken for the end of the stream would let a truncated
    // document pass as complete.
    if (n < 0)
        throw Exception(QStringLiteral("Stream read error"));
    bufferFill_ = int(n);
    return n > 0;
}

int TfrxXMLReader::NextByte()
{
    if (readPos_ >= bufferFill_ && !Fill())
        return -1;
    return static_cast<unsigned char>(buffer_[readPos_++]);
}

TfrxXMLReader::TagKind TfrxXMLReader::ReadTag(QByteArray& name, QByteArray& text)
{
    while (true) {
        int c;
        do {
            c = NextByte();
            if (c < 0) {
                name.clear();
                text.clear();
                return TagKind::EndOfStream;
            }
        } while (c != '<');
        const qint64 tagStart = Position() - 1;

        QByteArray tag;
        bool comment = false;
        while (true) {
            if (readPos_ >= bufferFill_ && !Fill())
                throw TfrxInvalidXMLException(QStringLiteral("unterminated tag"), tagStart);
            if (tag.size() < 3) {
                c = static_cast<unsigned char>(buffer_[readPos_++]);
                if (c == '>')
                    break;
                if (c == '<')
                    throw TfrxInvalidXMLException(QStringLiteral("'<' inside a tag"), Position() - 1);
                tag += char(c);
                if (tag == "!--") {
                    comment = true;
                    break;
                }
                continue;
            }
            // Past the comment check the rest of the tag is taken a buffer at a
            // time: attributes holding picture data run to megabytes.
            const char* begin = buffer_ + readPos_;
            const char* end = buffer_ + bufferFill_;
            const char* p = static_cast<const char*>(std::memchr(begin, '>', size_t(end - begin)));
            if (!p)
                p = end;
            if (const void* lt = std::memchr(begin, '<', size_t(p - begin)))
                p = static_cast<const char*>(lt);
            tag.append(begin, p - begin);
            readPos_ += int(p - begin);
            if (tag.size() > kMaxTagSize)
                throw TfrxInvalidXMLException(QStringLiteral("tag longer than %1 bytes").arg(kMaxTagSize), tagStart);
            if (p == end)
                continue;
            ++readPos_;
            if (*p == '<')
                throw TfrxInvalidXMLException(QStringLiteral("'<' inside a tag"), Position() - 1);
            break;
        }

        if (comment) {
            int hyphens = 0;
            while (true) {
                c = NextByte();
                if (c < 0)
                    throw TfrxInvalidXMLException(QStringLiteral("unterminated comment"), tagStart);
                if (c == '>' && hyphens >= 2)
                    break;
                hyphens = c == '-' ? hyphens + 1 : 0;
            }
            continue;
        }

        if (tag.endsWith(' '))
            tag.chop(1);
        // A name never holds a blank: one attribute per line puts a line
        // break, not a space, right after it.
        qsizetype space = std::find_if(tag.cbegin(), tag.cend(), IsXmlBlank) - tag.cbegin();
        if (space == tag.size())
            space = -1;
        const QByteArrayView tagName = space < 0 ? QByteArrayView(tag) : QByteArrayView(tag).first(space);
        if (tagName != QByteArrayView(lastName_))
            lastName_ = tagName.toByteArray();
        name = lastName_;
        if (space < 0) {
            text.clear();
        } else {
            // The attributes keep the tag's bytes: no copy of a long text.
            text = std::move(tag);
            text.remove(0, space + 1);
        }
        // An empty name would read as the end of the stream and silently drop
        // everything after it.
        if (name.isEmpty())
            throw TfrxInvalidXMLException(QStringLiteral("tag without a name"), tagStart);
        return name.startsWith('/') ? TagKind::End : TagKind::Start;
    }
}

void TfrxXMLReader::ReadHeader()
{
    const qint64 start = Position();
    QByteArray name, text;
    if (ReadTag(name, text) != TagKind::Start || !name.startsWith("?xml"))
        throw TfrxInvalidXMLException(QStringLiteral("no XML declaration"), start);
    const qsizetype at = text.indexOf("version=");
    const QByteArray version = at < 0 ? QByteArray() : text.mid(at + 9, 3);
    oldFormat_ = version == "1.0" && !text.contains("standalone=");
}

void TfrxXMLReader::ReadRootItem(TfrxXMLItem& item, bool readChildren)
{
    // Elements still open, innermost last. Children of an element that is
    // left unloaded are read only to check the structure (item is null).
    struct Frame {
        TfrxXMLItem* item;
        QByteArray name;
        qint64 start;
        bool unload;
    };
    std::vector<Frame> open;

    rootClosed_ = false;
    qint64 start = Position();
    QByteArray name, text;
    TagKind kind = ReadTag(name, text);
    if (kind == TagKind::EndOfStream) {
        item.SetName({});
        item.SetText({});
        return;
    }
    if (kind == TagKind::End)
        throw TfrxInvalidXMLException(QStringLiteral("end tag <%1> without a start tag").arg(Shown(name)), start);
    bool hasChildren = HasChildren(name, text);
    bool unload = TakeUnloadMark(text) && !readChildren;
    item.SetName(name);
    item.SetText(text);
    if (!hasChildren) {
        if (unload)
            MarkUnloaded(item, start);
        rootClosed_ = true;
        return;
    }
    open.push_back({&item, name, start, unload});

    while (!open.empty()) {
        start = Position();
        kind = ReadTag(name, text);
        if (kind != TagKind::Start) {
            // An element still open at the end of the stream counts as closed.
            const Frame& top = open.back();
            if (kind == TagKind::End && !SameName(QByteArrayView(name).sliced(1), top.name))
                throw TfrxInvalidXMLException(
                    QStringLiteral("end tag <%1> closes <%2>").arg(Shown(name), Shown(top.name)), start);
            if (top.item && top.unload)
                MarkUnloaded(*top.item, top.start);
            if (open.size() == 1 && kind == TagKind::End)
                rootClosed_ = true;
            open.pop_back();
            continue;
        }

        hasChildren = HasChildren(name, text);
        unload = TakeUnloadMark(text) && !readChildren;
        const Frame& parent = open.back();
        TfrxXMLItem* child = nullptr;
        if (parent.item && !parent.unload) {
            child = &parent.item->Add();
            child->SetName(name);
            child->SetText(text);
        }
        if (!hasChildren) {
            if (child && unload)
                MarkUnloaded(*child, start);
            continue;
        }
        if (open.size() >= size_t(kMaxNesting))
            throw TfrxInvalidXMLException(QStringLiteral("elements nested deeper than %1").arg(kMaxNesting), start);
        open.push_back({child, name, start, unload});
    }
}

void TfrxXMLReader::ReadUnloadedItem(TfrxXMLItem& item)
{
    const qint64 offset = item.Offset();
    SetPosition(offset);
    TfrxXMLItem stored;
    ReadRootItem(stored, true);
    if (stored.Name().isEmpty())
        throw TfrxInvalidXMLException(QStringLiteral("no element stored at %1").arg(offset), offset);

    std::vector<std::unique_ptr<TfrxXMLItem>> children;
    children.reserve(size_t(stored.Count()));
    for (int i = stored.Count() - 1; i >= 0; --i)
        children.push_back(stored.TakeItem(i));
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        item.AddItem(std::move(*it));
    item.SetLoaded(true);
}
