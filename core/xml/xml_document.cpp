#include "core/xml/xml_document.h"

#include "core/replacing_file.h"

#include "core/exception.h"
#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>


namespace {

QString Native(const QString& fileName)
{
    return QDir::toNativeSeparators(fileName);
}

void CopyStream(QIODevice& from, QIODevice& to)
{
    if (!from.seek(0))
        throw Exception(QStringLiteral("Stream read error"));
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    while (true) {
        const qint64 n = from.read(chunk.data(), chunk.size());
        if (n < 0)
            throw Exception(QStringLiteral("Stream read error"));
        if (n == 0)
            return;
        if (to.write(chunk.constData(), n) != n)
            throw Exception(QStringLiteral("Stream write error: %1").arg(to.errorString()));
    }
}

} // namespace

TfrxXMLDocument::~TfrxXMLDocument()
{
    // The tree goes first: nothing in it may outlive the stream it points into.
    root_.Clear();
}

void TfrxXMLDocument::Clear()
{
    root_.Clear();
    root_.SetUnloadable(false);
    root_.SetLoaded(true);
    ReleaseBackingStream();
}

void TfrxXMLDocument::LoadFromStream(QIODevice& stream)
{
    ReleaseBackingStream();
    Load(stream, true);
}

void TfrxXMLDocument::LoadFromStream(std::unique_ptr<QIODevice> stream, bool allowPartialLoading)
{
    ReleaseBackingStream();
    if (!stream)
        throw Exception(QStringLiteral("No stream to load the XML document from"));
    if (allowPartialLoading && !stream->isSequential()) {
        // Kept before reading: items left unloaded by a load that fails
        // halfway still point into it.
        backingStream_ = std::move(stream);
        Load(*backingStream_, false);
    } else {
        Load(*stream, true);
    }
}

void TfrxXMLDocument::Load(QIODevice& stream, bool readChildren)
{
    root_.Clear();
    root_.SetName({});
    root_.SetText({});
    root_.SetValue({});
    root_.SetUnloadable(false);
    root_.SetLoaded(true);
    root_.SetOffset(0);
    complete_ = false;
    TfrxXMLReader reader(stream);
    reader.ReadHeader();
    oldVersion_ = reader.OldFormat();
    reader.ReadRootItem(root_, readChildren);
    complete_ = reader.RootClosed();
}

void TfrxXMLDocument::SaveToStream(QIODevice& stream)
{
    if (&stream == backingStream_.get())
        throw Exception(QStringLiteral("An XML document cannot be saved into the stream it reads its unloaded elements from"));
    TfrxXMLWriter writer(stream);
    writer.SetAutoIndent(autoIndent_);
    writer.SetBackingStream(backingStream_.get());
    writer.WriteHeader();
    writer.WriteRootItem(root_);
}

void TfrxXMLDocument::LoadFromFile(const QString& fileName)
{
    auto file = std::make_unique<QFile>(fileName);
    if (!file->open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(Native(fileName), file->errorString()));
    LoadFromStream(std::move(file), true);
}

void TfrxXMLDocument::SaveToFile(const QString& fileName)
{
    // The new file takes the old one's place in one rename, so there is no
    // moment when neither exists; the old one may still be open as the
    // backing stream and is read no more after the swap.
    ReplacingFile file(fileName);
    if (!file.Open())
        throw Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(Native(fileName), file.ErrorString()));
    SaveToStream(file.Device());
    if (!file.Commit())
        throw Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(Native(fileName), file.ErrorString()));
    ReleaseBackingStream();
    LoadFromFile(fileName);
}

void TfrxXMLDocument::LoadItem(TfrxXMLItem& item)
{
    if (!backingStream_ || !item.Unloadable() || item.Loaded())
        return;
    TfrxXMLReader reader(*backingStream_);
    reader.ReadUnloadedItem(item);
}

std::unique_ptr<TfrxXMLItem> TfrxXMLDocument::ReadItemCopy(const TfrxXMLItem& item)
{
    if (!backingStream_ || !item.Unloadable() || item.Loaded())
        return nullptr;
    auto copy = std::make_unique<TfrxXMLItem>();
    copy->SetName(item.Name());
    copy->SetText(item.Text());
    copy->SetUnloadable(true);
    copy->SetOffset(item.Offset());
    copy->SetLoaded(false);
    TfrxXMLReader reader(*backingStream_);
    reader.ReadUnloadedItem(*copy);
    return copy;
}

void TfrxXMLDocument::UnloadItem(TfrxXMLItem& item)
{
    if (!item.Unloadable() || !item.Loaded())
        return;
    QIODevice& temp = TempStream();
    // Written to memory first: unloaded children of the item are read from the
    // same temporary file this is appended to.
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    TfrxXMLWriter writer(bytes);
    writer.SetBackingStream(&temp);
    writer.WriteRootItem(item);

    const qint64 offset = temp.size();
    if (!temp.seek(offset) || temp.write(bytes.data()) != bytes.size())
        throw Exception(QStringLiteral("Stream write error: %1").arg(temp.errorString()));
    item.Clear();
    item.SetOffset(offset);
    item.SetLoaded(false);
}

void TfrxXMLDocument::ReleaseBackingStream()
{
    backingStream_.reset();
    tempFileName_.clear();
    tempFileCreated_ = false;
}

QIODevice& TfrxXMLDocument::TempStream()
{
    if (tempFileCreated_)
        return *backingStream_;
    const QString folder = !tempDir_.isEmpty() && QDir(tempDir_).exists() ? tempDir_ : QDir::tempPath();
    auto file = std::make_unique<QTemporaryFile>(QDir(folder).filePath(QStringLiteral("frXXXXXX")));
    if (!file->open())
        throw Exception(QStringLiteral("Cannot create a temporary file in \"%1\". %2").arg(Native(folder), file->errorString()));
    // Items that were never loaded still live in the stream the document was
    // read from; with that stream copied to the start of the temporary file
    // their offsets stay valid and one backing stream serves them all.
    if (backingStream_)
        CopyStream(*backingStream_, *file);
    // Asking for the name also gives the file its entry in the folder, which
    // would otherwise stay anonymous until closed.
    tempFileName_ = file->fileName();
    backingStream_ = std::move(file);
    tempFileCreated_ = true;
    return *backingStream_;
}
