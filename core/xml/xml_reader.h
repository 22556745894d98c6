// Reads the XML files the system writes: the declaration, then one element
// tree, tag by tag through a 4096-byte buffer. Character data is skipped.
#pragma once

#include <QByteArray>
#include <QtGlobal>

class QIODevice;
class TfrxXMLItem;

class TfrxXMLReader {
public:
    // Nesting deeper than this, or a tag longer than this, is a damaged file.
    static constexpr int kMaxNesting = 4096;
    static constexpr qint64 kMaxTagSize = qint64(256) * 1024 * 1024;

    // Starts at the stream's current position.
    explicit TfrxXMLReader(QIODevice& stream);
    // Leaves the stream just after the last byte consumed, not after the read-ahead.
    ~TfrxXMLReader();
    TfrxXMLReader(const TfrxXMLReader&) = delete;
    TfrxXMLReader& operator=(const TfrxXMLReader&) = delete;

    qint64 Position() const { return bufferStart_ + readPos_; }
    // Raises TfrxInvalidXMLException for a position outside the stream.
    void SetPosition(qint64 value);

    // Reads the declaration; sets OldFormat for version 1.0 without "standalone=".
    void ReadHeader();
    // Reads one element into Item. With ReadChildren false, elements marked
    // ld="0" are left unloaded: their children are checked, not kept.
    void ReadRootItem(TfrxXMLItem& item, bool readChildren = true);
    // Reads the element stored at Item's Offset with all its children into
    // Item, keeping Item's own Name and Text; Item is unchanged on failure.
    void ReadUnloadedItem(TfrxXMLItem& item);

    bool OldFormat() const { return oldFormat_; }
    // Whether the last element ReadRootItem read was closed by its end tag
    // or written empty, rather than left open at the end of the stream.
    bool RootClosed() const { return rootClosed_; }

private:
    enum class TagKind { Start, End, EndOfStream };
    TagKind ReadTag(QByteArray& name, QByteArray& text);
    int NextByte();
    bool Fill();

    QIODevice& stream_;
    char buffer_[4096];
    qint64 bufferStart_ = 0; // stream position of buffer_[0]
    int bufferFill_ = 0;
    int readPos_ = 0;
    bool oldFormat_ = false;
    bool rootClosed_ = false;
    // The name of the tag read last: the elements of a page repeat a few
    // names, which they then share instead of holding a copy each.
    QByteArray lastName_;
};
