// Writes an element tree in the line-per-element form of the system's XML
// files, optionally indented by two spaces per level with CR LF line ends.
#pragma once

#include <QByteArray>

#include <string>

class QIODevice;
class TfrxXMLItem;

class TfrxXMLWriter {
public:
    explicit TfrxXMLWriter(QIODevice& stream);
    TfrxXMLWriter(const TfrxXMLWriter&) = delete;
    TfrxXMLWriter& operator=(const TfrxXMLWriter&) = delete;

    bool AutoIndent() const { return autoIndent_; }
    void SetAutoIndent(bool value) { autoIndent_ = value; }
    // Where unloaded items are re-read from while they are written.
    void SetBackingStream(QIODevice* stream) { backingStream_ = stream; }

    void WriteHeader();
    // Writes Item and its descendants. Unloaded items are read back from the
    // backing stream for the write and dropped again afterwards. Raises
    // Exception when the stream refuses the bytes or an unloaded item has no
    // backing stream to come from.
    void WriteRootItem(TfrxXMLItem& item);

private:
    void WriteLine(int level, const QByteArray& line);
    // A line written into the buffer in place: the indent, then the end.
    void startLine(int level);
    void endLine();
    void Flush();

    QIODevice& stream_;
    QIODevice* backingStream_ = nullptr;
    bool autoIndent_ = false;
    // A standard string: its appends are inline, and every page that goes
    // to the file cache is written here element by element.
    std::string buffer_;
};
