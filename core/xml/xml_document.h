// An XML file of the system in memory: the element tree, read whole or leaving
// subtrees marked ld="0" in the file (or a temporary file) until they are needed.
#pragma once

#include "core/xml/xml_item.h"

#include <QString>

#include <memory>

class QIODevice;

class TfrxXMLDocument {
public:
    TfrxXMLDocument() = default;
    ~TfrxXMLDocument();
    TfrxXMLDocument(const TfrxXMLDocument&) = delete;
    TfrxXMLDocument& operator=(const TfrxXMLDocument&) = delete;

    // Name and Text are those of the single top-level element.
    TfrxXMLItem& Root() { return root_; }
    const TfrxXMLItem& Root() const { return root_; }
    bool AutoIndent() const { return autoIndent_; }
    void SetAutoIndent(bool value) { autoIndent_ = value; }
    // Set by every load: the declaration was version 1.0 without "standalone=".
    bool OldVersion() const { return oldVersion_; }
    void SetOldVersion(bool value) { oldVersion_ = value; }
    // Set by every load: the top element was closed by its end tag (or was
    // empty). An element left open at the end of the stream reads as closed,
    // so this is what tells a whole file from one cut short.
    bool Complete() const { return complete_; }
    // Folder of the temporary file for unloaded items; the system's when empty or missing.
    const QString& TempDir() const { return tempDir_; }
    void SetTempDir(const QString& value) { tempDir_ = value; }
    // The temporary file holding unloaded items, once UnloadItem made one.
    const QString& TempFileName() const { return tempFileName_; }

    // Frees the tree and lets go of the backing stream (an own temporary file is deleted).
    void Clear();
    // Reads the whole document; the stream is not kept.
    void LoadFromStream(QIODevice& stream);
    // With AllowPartialLoading, elements marked ld="0" stay in the stream,
    // which the document keeps as its backing stream until the next load or
    // Clear. A sequential stream cannot be returned to and is read whole.
    void LoadFromStream(std::unique_ptr<QIODevice> stream, bool allowPartialLoading);
    // Raises Exception for the document's own backing stream, which the write
    // would overwrite while unloaded items are still being read from it.
    void SaveToStream(QIODevice& stream);
    // Opens the file read-only and loads it partially.
    void LoadFromFile(const QString& fileName);
    // Writes a partial file beside FileName (see ReplacingFile), puts it in place of FileName and loads that,
    // so unloaded items remain reachable. FileName is untouched on failure.
    void SaveToFile(const QString& fileName);
    // Reads an unloaded item back from the backing stream; its in-memory Name and Text win.
    void LoadItem(TfrxXMLItem& item);
    // A copy of an unloaded item (in-memory Name and Text, children read from
    // the backing stream), leaving the item itself unloaded: what is read
    // once for output need not come back into memory nor be written out again.
    // Null when the item is loaded (or was never unloaded).
    std::unique_ptr<TfrxXMLItem> ReadItemCopy(const TfrxXMLItem& item);
    // Moves a loaded, unloadable item out to the temporary file and frees its children.
    void UnloadItem(TfrxXMLItem& item);

private:
    void Load(QIODevice& stream, bool readChildren);
    void ReleaseBackingStream();
    QIODevice& TempStream();

    TfrxXMLItem root_;
    bool autoIndent_ = false;
    bool oldVersion_ = true;
    bool complete_ = false;
    QString tempDir_;
    std::unique_ptr<QIODevice> backingStream_;
    QString tempFileName_;
    bool tempFileCreated_ = false;
};
