/*
 * Recognises picture data by its first bytes, walks the structure of bitmap, JPEG and PNG data to
 * refuse cut-short or oversized pictures before Qt decodes them, and keeps the result in TPicture.
 * LoadFromData runs RecognisePicture and then decode, and only on success replaces format, bytes
 * and image; on an EPictureError it empties the picture, keeps the message in lastError_, notifies
 * and rethrows. SaveData and LoadData make up the stored "Data" entry that the class info exposes,
 * and LoadData swallows the error so reading can go on. Changes reach the owner through changed(),
 * which calls OnChange when it is set.
 */
#include "report/picture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <cstring>

namespace {

// Callers check that both bytes exist before calling.
uint16_t le16(const QByteArray& d, qsizetype at)
{
    return uint16_t(uint8_t(d[at]) | uint8_t(d[at + 1]) << 8);
}

// Two little-endian halves: the bytes 01 02 03 04 give 0x04030201.
uint32_t le32(const QByteArray& d, qsizetype at)
{
    return uint32_t(le16(d, at)) | uint32_t(le16(d, at + 2)) << 16;
}

// Big-endian, the order of JPEG and PNG lengths and sizes: the bytes 01 02 give 0x0102.
uint16_t be16(const QByteArray& d, qsizetype at)
{
    return uint16_t(uint8_t(d[at]) << 8 | uint8_t(d[at + 1]));
}

uint32_t be32(const QByteArray& d, qsizetype at)
{
    return uint32_t(be16(d, at)) << 16 | be16(d, at + 2);
}

const char kPngSignature[] = "\x89PNG\r\n\x1a\n";

// Every structural check ends here; the prefix marks the message as a picture error.
[[noreturn]] void fail(const QString& what)
{
    throw EPictureError(QStringLiteral("Picture: %1").arg(what));
}

// The name used in messages and written by SaveData; None gives an empty string.
const char* formatName(PictureFormat format)
{
    switch (format) {
    case PictureFormat::Bitmap: return "Bitmap";
    case PictureFormat::Jpeg: return "JPEG";
    case PictureFormat::Png: return "PNG";
    case PictureFormat::Gif: return "GIF";
    case PictureFormat::Icon: return "Icon";
    case PictureFormat::Metafile: return "Metafile";
    case PictureFormat::None: break;
    }
    return "";
}

// The sizes arrive as qint64 so the product cannot overflow: 8000 x 6000 passes the side limit but
// gives 48,000,000 pixels and is refused by the third test.
void checkSize(qint64 width, qint64 height)
{
    if (width <= 0 || height <= 0)
        fail(QStringLiteral("the header gives no size"));
    if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels)
        fail(QStringLiteral("%1 x %2 pixels is larger than the %3 pixels a picture may have")
                 .arg(width).arg(height).arg(kMaxPicturePixels));
}

// The decoders below stop at the first damage they cannot read past but
// happily return a half-grey image for data that simply ends early, so the
// structure is walked first: a truncated file is refused instead of being
// shown with its lower part missing.
QSize checkBitmap(const QByteArray& d)
{
    // 26 bytes are the 14-byte file header plus the smallest, 12-byte info header.
    if (d.size() < 26)
        fail(QStringLiteral("bitmap header cut short"));
    const uint32_t offBits = le32(d, 10);
    const uint32_t infoSize = le32(d, 14);
    // A 12-byte info header holds 16-bit width and height at bytes 18 and 20; any other accepted
    // header is at least 40 bytes with 32-bit fields.
    if (infoSize == 12) {
        checkSize(le16(d, 18), le16(d, 20));
        return {le16(d, 18), le16(d, 20)};
    }
    if (infoSize < 40 || d.size() < 34)
        fail(QStringLiteral("bitmap header of %1 bytes is not one of the known forms").arg(infoSize));
    const qint64 width = int32_t(le32(d, 18));
    // A negative height marks a bitmap stored top-down, so only its magnitude is the size.
    const qint64 height = std::abs(qint64(int32_t(le32(d, 22))));
    const int bits = le16(d, 28);
    const uint32_t compression = le32(d, 30);
    checkSize(width, height);
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        fail(QStringLiteral("bitmap with %1 bits per pixel").arg(bits));
    if (offBits >= uint32_t(d.size()))
        fail(QStringLiteral("bitmap pixels start beyond the end of the data"));
    // Only compression values 0 and 3 get their byte count checked, since their rows have a fixed
    // length.
    if (compression == 0 || compression == 3) {
        // Rows are padded to whole 32-bit words: 10 pixels at 24 bits are 240 bits, rounded up to
        // 256, so 32 bytes per row.
        const qint64 rowBytes = (width * bits + 31) / 32 * 4;
        if (qint64(offBits) + rowBytes * height > d.size())
            fail(QStringLiteral("bitmap data cut short: %1 x %2 pixels need %3 bytes, %4 are there")
                     .arg(width).arg(height).arg(rowBytes * height).arg(d.size() - qint64(offBits)));
    }
    return {int(width), int(height)};
}

// Walks marker segments from byte 2, past the start marker RecognisePicture matched, up to the end
// marker; a frame header must come before the first scan and before the end.
QSize checkJpeg(const QByteArray& d)
{
    QSize size;
    qsizetype pos = 2;
    const qsizetype n = d.size();
    while (true) {
        if (pos >= n || uint8_t(d[pos]) != 0xFF)
            fail(QStringLiteral("JPEG data cut short or damaged at byte %1").arg(pos));
        // Any run of 0xFF fill bytes before a marker code is skipped.
        while (pos < n && uint8_t(d[pos]) == 0xFF)
            ++pos;
        if (pos >= n)
            fail(QStringLiteral("JPEG data cut short"));
        const uint8_t marker = uint8_t(d[pos++]);
        if (marker == 0xD9) {
            if (!size.isValid())
                fail(QStringLiteral("JPEG data ends before its frame header"));
            return size;
        }
        // 0x01 and the restart markers D0 to D7 stand alone, with no length field.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (pos + 2 > n)
            fail(QStringLiteral("JPEG data cut short"));
        // The length counts its own two bytes, so a value under 2 is damage; pos still points at
        // the length field.
        const qsizetype length = be16(d, pos);
        if (length < 2 || pos + length > n)
            fail(QStringLiteral("JPEG segment at byte %1 runs past the end of the data").arg(pos));
        // C0 to CF, except C4, C8 and CC, are taken as frame headers.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 7)
                fail(QStringLiteral("JPEG frame header too short"));
            // From the length field: precision at +2, height at +3, width at +5, hence the swapped
            // order in QSize.
            size = QSize(be16(d, pos + 5), be16(d, pos + 3));
            checkSize(size.width(), size.height());
        }
        pos += length;
        if (marker == 0xDA) {
            if (!size.isValid())
                fail(QStringLiteral("JPEG scan before its frame header"));
            // Entropy-coded data runs to the next marker that is neither a
            // stuffed zero nor a restart.
            while (true) {
                // Finds the next 0xFF; one in the very last byte cannot start a marker and counts
                // as truncation.
                const char* hit = static_cast<const char*>(std::memchr(d.constData() + pos, 0xFF, size_t(n - pos)));
                if (!hit || hit + 1 >= d.constData() + n)
                    fail(QStringLiteral("JPEG data cut short: the end marker is missing"));
                pos = hit - d.constData();
                const uint8_t next = uint8_t(d[pos + 1]);
                if (next == 0 || next == 0xFF || (next >= 0xD0 && next <= 0xD7)) {
                    // FF 00 and FF D0 to D7 are skipped by two; FF FF moves on by one so the
                    // second 0xFF is tried again as a marker start.
                    pos += next == 0xFF ? 1 : 2;
                    continue;
                }
                // pos is left on the 0xFF so the outer loop reads the marker that follows.
                break;
            }
        }
    }
}

// The first chunk must be a 13-byte IHDR giving the size; then chunks are walked to IEND, which
// must be preceded by at least one IDAT.
QSize checkPng(const QByteArray& d)
{
    const qsizetype n = d.size();
    // 33 bytes are the 8-byte signature plus the IHDR chunk: 4 length, 4 type, 13 data, 4 CRC.
    if (n < 33 || be32(d, 8) != 13 || d.mid(12, 4) != "IHDR")
        fail(QStringLiteral("PNG data without its header chunk"));
    // Values above INT32_MAX are clamped so they stay positive and checkSize refuses them as too
    // large rather than as missing.
    const QSize size(int(std::min<uint32_t>(be32(d, 16), INT32_MAX)), int(std::min<uint32_t>(be32(d, 20), INT32_MAX)));
    checkSize(size.width(), size.height());
    qsizetype pos = 8;
    bool data = false;
    while (true) {
        // Each chunk needs 12 bytes of length, type and CRC around its data.
        if (pos + 12 > n)
            fail(QStringLiteral("PNG data cut short: the end chunk is missing"));
        const qint64 length = be32(d, pos);
        // In qint64 arithmetic pos + 12 + length cannot wrap once length is at most 0x7FFFFFFF.
        if (length > 0x7FFFFFFF || pos + 12 + length > n)
            fail(QStringLiteral("PNG chunk at byte %1 runs past the end of the data").arg(pos));
        const QByteArray type = d.mid(pos + 4, 4);
        if (type == "IDAT")
            data = true;
        if (type == "IEND") {
            if (!data)
                fail(QStringLiteral("PNG data without pixel data"));
            return size;
        }
        pos += 12 + length;
    }
}

// Only the size at bytes 6 and 8 is read and checked against the limits; the rest of the data is
// not walked.
QSize checkGif(const QByteArray& d)
{
    if (d.size() < 13)
        fail(QStringLiteral("GIF header cut short"));
    const QSize size(le16(d, 6), le16(d, 8));
    checkSize(size.width(), size.height());
    return size;
}

// Runs the format's structural check, then checks the size the Qt reader reports before read(),
// and finally compares the decoded size with the one a structural check returned.
QImage decode(const QByteArray& data, PictureFormat format)
{
    QSize expected;
    const char* qtFormat = "";
    switch (format) {
    case PictureFormat::Bitmap: expected = checkBitmap(data); qtFormat = "bmp"; break;
    case PictureFormat::Jpeg: expected = checkJpeg(data); qtFormat = "jpeg"; break;
    case PictureFormat::Png: expected = checkPng(data); qtFormat = "png"; break;
    case PictureFormat::Gif: checkGif(data); qtFormat = "gif"; break;
    case PictureFormat::Icon: qtFormat = "ico"; break;
    // fail never returns, so neither case falls through.
    case PictureFormat::Metafile:
        fail(QStringLiteral("metafile pictures are not supported"));
    case PictureFormat::None:
        fail(QStringLiteral("data in no known picture format"));
    }
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, qtFormat);
    // Orientation is not applied, so the decoded width and height can be compared with the
    // header's.
    reader.setAutoTransform(false);
    // Checked before read(), so the limits also hold for icons, which get no structural check.
    const QSize told = reader.size();
    if (!told.isValid())
        fail(QStringLiteral("%1 data without a readable size").arg(QLatin1String(formatName(format))));
    checkSize(told.width(), told.height());
    QImage image = reader.read();
    if (image.isNull())
        fail(QStringLiteral("%1 data could not be decoded: %2")
                 .arg(QLatin1String(formatName(format)), reader.errorString()));
    // expected stays invalid for GIF and icon data, so only bitmap, JPEG and PNG are compared
    // here.
    if (expected.isValid() && image.size() != expected)
        fail(QStringLiteral("%1 data decoded to another size than its header gives")
                 .arg(QLatin1String(formatName(format))));
    return image;
}

} // namespace

// The tests run in a fixed order and the first match wins; each first checks that enough bytes
// remain from pos.
PictureFormat RecognisePicture(const QByteArray& d, qsizetype pos)
{
    const qsizetype left = d.size() - pos;
    // A negative pos, or one at or past the end, gives None without touching the data.
    if (pos < 0 || left <= 0)
        return PictureFormat::None;
    const char* p = d.constData() + pos;
    if (left >= 14 && p[0] == 'B' && p[1] == 'M')
        return PictureFormat::Bitmap;
    if (left >= 2 && uint8_t(p[0]) == 0xFF && uint8_t(p[1]) == 0xD8)
        return PictureFormat::Jpeg;
    if (left >= 8 && std::memcmp(p, kPngSignature, 8) == 0)
        return PictureFormat::Png;
    // Both this key and the tag at byte 40 mark metafiles, which decode refuses.
    if (left >= 22 && le32(d, pos) == 0x9AC6CDD7u)
        return PictureFormat::Metafile;
    if (left >= 100 && std::memcmp(p + 40, " EMF", 4) == 0)
        return PictureFormat::Metafile;
    if (left >= 6 && (std::memcmp(p, "GIF87a", 6) == 0 || std::memcmp(p, "GIF89a", 6) == 0))
        return PictureFormat::Gif;
    // Tried last: any 6 bytes whose little-endian word at offset 2 is 0 or 1 pass, so the earlier
    // formats take precedence.
    if (left >= 6 && le16(d, pos + 2) <= 1)
        return PictureFormat::Icon;
    return PictureFormat::None;
}

// Notifies only when something was removed, so clearing an empty picture calls no OnChange.
void TPicture::Clear()
{
    const bool wasEmpty = IsEmpty();
    format_ = PictureFormat::None;
    bytes_.clear();
    image_ = QImage();
    if (!wasEmpty)
        changed();
}

void TPicture::LoadFromData(const QByteArray& data)
{
    // Dropped first so LastError describes only this call.
    lastError_.clear();
    const PictureFormat format = RecognisePicture(data);
    try {
        // Members are assigned only after decode returns, so bytes and image always come from the
        // same load.
        QImage image = decode(data, format);
        format_ = format;
        bytes_ = data;
        image_ = std::move(image);
    } catch (const EPictureError& e) {
        format_ = PictureFormat::None;
        bytes_.clear();
        image_ = QImage();
        lastError_ = e.message();
        changed();
        throw;
    }
    changed();
}

// A file that cannot be opened clears the picture and throws with the system's reason; otherwise
// all its bytes go to LoadFromData.
void TPicture::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        Clear();
        throw EPictureError(QStringLiteral("Cannot open file \"%1\": %2").arg(fileName, file.errorString()));
    }
    LoadFromData(file.readAll());
}

// Copies format, bytes and image but not lastError_ or OnChange, and notifies even when nothing
// differs.
void TPicture::Assign(const TPicture& source)
{
    format_ = source.format_;
    bytes_ = source.bytes_;
    image_ = source.image_;
    changed();
}

// A 1000-byte PNG gives 03, "PNG", E8 03 00 00 and then the data: 1008 bytes in all.
QByteArray TPicture::SaveData() const
{
    if (IsEmpty())
        return {};
    const QByteArray name = formatName(format_);
    QByteArray out;
    out.append(char(name.size()));
    out.append(name);
    const uint32_t length = uint32_t(bytes_.size());
    for (int i = 0; i < 4; ++i)
        out.append(char((length >> (8 * i)) & 0xFF));
    out.append(bytes_);
    return out;
}

// Reverses SaveData without trusting the header: the name is skipped unread and the length is
// skipped only when it matches the rest.
void TPicture::LoadData(const QByteArray& data)
{
    if (data.isEmpty()) {
        Clear();
        return;
    }
    const qsizetype nameLength = uint8_t(data[0]);
    qsizetype pos = 1 + nameLength;
    // A name length that points past the end leaves only an error message; no exception leaves
    // this function.
    if (pos > data.size()) {
        Clear();
        lastError_ = QStringLiteral("Picture: stored data cut short");
        return;
    }
    // The 32-bit length is there when it matches what follows; the format is
    // taken from the picture's own first bytes, whatever the name says.
    if (data.size() - pos >= 4 && le32(data, pos) == uint32_t(data.size() - pos - 4))
        pos += 4;
    try {
        LoadFromData(data.mid(pos));
    } catch (const EPictureError&) {
        // LoadFromData left the picture empty and the reason in lastError_.
    }
}

// Every notification passes here; an unset OnChange is skipped.
void TPicture::changed()
{
    if (OnChange)
        OnChange();
}

// The picture has no properties of its own, only one binary entry named Data, written while the
// picture is not empty, produced by SaveData and read back by LoadData.
const ClassInfo& TPicture::staticClassInfo()
{
    static const ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TPicture"), nullptr);
        ExtraDataInfo data;
        data.name = QStringLiteral("Data");
        data.kind = ExtraDataKind::Bytes;
        data.stored = [](const Persistent& o) { return !static_cast<const TPicture&>(o).IsEmpty(); };
        data.getBytes = [](const Persistent& o) { return static_cast<const TPicture&>(o).SaveData(); };
        data.setBytes = [](Persistent& o, const QByteArray& v) { static_cast<TPicture&>(o).LoadData(v); };
        i.addExtraData(std::move(data));
        return i;
    }();
    return info;
}
