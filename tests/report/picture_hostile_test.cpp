// Pictures from outside, damaged or hostile: each load gives a picture of a
// bounded size or fails with a reason and leaves no picture; never a crash,
// a hang or an allocation the size of a header's claim.
#include "report/picture_view.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Real pictures of every format the loader takes, made by another program.
std::vector<std::pair<QString, QByteArray>> samplePictures()
{
    // The files are read in this listed order. The stored-data test takes index 4 as the PNG, so
    // the order matters.
    std::vector<std::pair<QString, QByteArray>> pictures;
    const QDir dir(QStringLiteral(VANTOR_SOURCE_DIR "/fuzz/corpus/picture_loader"));
    for (const char* name : {"picture.bmp", "picture_palette.bmp", "picture.jpg", "picture_progressive.jpg",
                                "picture.png", "picture.gif", "picture.ico"}) {
        QFile file(dir.filePath(QLatin1String(name)));
        // EXPECT rather than ASSERT lets a missing file add empty bytes, which each test catches
        // with its own size check.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        pictures.emplace_back(name, file.readAll());
    }
    return pictures;
}

// Loads the bytes as a stream and as the stored "Data" entry; either way the
// outcome is a bounded picture or an empty one with its reason.
void expectSound(const QByteArray& bytes)
{
    TfrxPictureView view;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The result is 0 on success, and any other result must be E_INVALIDARG.
    const uint32_t result = view.LoadPictureFromStream(buffer, true);
    const TPicture& picture = view.Picture();
    if (result == 0) {
        ASSERT_FALSE(picture.IsEmpty());
        // The product is taken in qint64 because width × height can pass the int range; 65535 ×
        // 65535, for example, is about 4.29 billion.
        EXPECT_LE(qint64(picture.Width()) * picture.Height(), kMaxPicturePixels);
    } else {
        EXPECT_EQ(result, TfrxPictureView::E_INVALIDARG);
        EXPECT_TRUE(picture.IsEmpty());
        // A reason is demanded only for bytes recognised as some format. Empty or unrecognisable
        // input, such as a cut at byte 0, may fail without one.
        if (RecognisePicture(bytes) != PictureFormat::None) {
            EXPECT_FALSE(picture.LastError().isEmpty()) << "the reason is kept";
        }
    }

    // The same bytes also go through LoadData and then a SaveData round trip. Whatever the stored
    // form makes of them, a picture or nothing, must read back with the same emptiness.
    TPicture stored;
    stored.LoadData(bytes);
    TPicture again;
    again.LoadData(stored.SaveData());
    EXPECT_EQ(again.IsEmpty(), stored.IsEmpty()) << "what is stored reads back";
}

// Writes the low byte first. For 0x11223344, putLe32 writes 44 33 22 11 from at onwards, while
// putBe32 writes 11 22 33 44. Callers must keep at plus the width inside the array.
void putLe16(QByteArray& d, int at, uint16_t v)
{
    d[at] = char(v);
    d[at + 1] = char(v >> 8);
}

void putLe32(QByteArray& d, int at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        d[at + i] = char(v >> (8 * i));
}

void putBe32(QByteArray& d, int at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        d[at + i] = char(v >> (24 - 8 * i));
}

TEST(PictureHostile, CutAtEveryByte)
{
    for (const auto& [name, bytes] : samplePictures()) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_FALSE(bytes.isEmpty());
        // The cut runs from 0 to the full size inclusive, so each sample is tried empty, at every
        // prefix, and whole.
        for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
            SCOPED_TRACE(cut);
            expectSound(bytes.left(cut));
        }
    }
}

TEST(PictureHostile, HeaderFieldsOutOfRange)
{
    const auto pictures = samplePictures();
    // Returns empty bytes for an unknown name, which the size assertion below then reports.
    const auto sample = [&](const char* name) {
        for (const auto& [n, bytes] : pictures)
            if (n == QLatin1String(name))
                return bytes;
        return QByteArray();
    };
    struct Case {
        const char* picture;
        std::function<void(QByteArray&)> damage;
        const char* why;
    };
    // Each damage writes values at fixed offsets of its sample, and the why text names the field.
    // uint32_t(-3) stores the two's-complement pattern, so a signed reader sees -3.
    const Case cases[] = {
        {"picture.bmp", [](QByteArray& d) { putLe32(d, 18, uint32_t(-3)); }, "a bitmap of negative width"},
        {"picture.bmp", [](QByteArray& d) { putLe32(d, 22, uint32_t(-2)); }, "a top-down bitmap (negative height)"},
        {"picture.bmp", [](QByteArray& d) { putLe32(d, 22, 0x80000000u); }, "the most negative height"},
        {"picture.bmp", [](QByteArray& d) { putLe32(d, 18, 0); }, "a bitmap of no width"},
        {"picture.bmp", [](QByteArray& d) { putLe16(d, 28, 0); }, "zero bits per pixel"},
        {"picture.bmp", [](QByteArray& d) { putLe32(d, 10, 0xFFFFFFFFu); }, "pixels beyond 4 GB"},
        {"picture.bmp", [](QByteArray& d) { putLe32(d, 14, 0xFFFFFFF0u); }, "a header of 4 GB"},
        {"picture_palette.bmp", [](QByteArray& d) { putLe32(d, 46, 0xFFFFFFFFu); }, "four billion palette colours"},
        {"picture.png", [](QByteArray& d) { putBe32(d, 16, 0); }, "a PNG of no width"},
        {"picture.png", [](QByteArray& d) { putBe32(d, 20, 0x80000000u); }, "a PNG height beyond 31 bits"},
        {"picture.png", [](QByteArray& d) { putBe32(d, 33, 0xFFFFFFFFu); }, "a chunk of 4 GB"},
        {"picture.gif", [](QByteArray& d) { putLe16(d, 6, 0); }, "a GIF of no width"},
        {"picture.gif", [](QByteArray& d) { putLe16(d, 6, 65535); putLe16(d, 8, 65535); }, "a GIF of 65535 x 65535"},
        {"picture.ico", [](QByteArray& d) { putLe16(d, 4, 0); }, "an icon file without icons"},
        {"picture.ico", [](QByteArray& d) { putLe16(d, 4, 65535); }, "an icon file claiming 65535 icons"},
        {"picture.ico", [](QByteArray& d) { putLe32(d, 18, 0xFFFFFFF0u); }, "an icon whose image lies beyond 4 GB"},
        {"picture.ico", [](QByteArray& d) { putLe32(d, 14, 0x7FFFFFFFu); }, "an icon of 2 GB"},
        {"picture.ico", [](QByteArray& d) { putLe32(d, 22 + 4, 60000); putLe32(d, 22 + 8, 120000); },
         "an icon whose bitmap claims 60000 x 60000"},
        {"picture.jpg", [](QByteArray& d) { d.replace(QByteArray("\xFF\xC0\x00\x11\x08\x00\x02\x00\x03", 9),
                                                      QByteArray("\xFF\xC0\x00\x11\x08\xFF\xFF\xFF\xFF", 9)); },
         "a JPEG of 65535 x 65535"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        QByteArray bytes = sample(c.picture);
        // An unfound sample arrives empty and fails here, before any damage is written into it.
        ASSERT_GT(bytes.size(), 40);
        c.damage(bytes);
        expectSound(bytes);
    }
}

TEST(PictureHostile, StoredDataWithLyingLengths)
{
    const QByteArray png = samplePictures()[4].second;
    struct Case {
        QByteArray bytes;
        const char* why;
    };
    // The stored entry built here is a name-length byte, the three-letter name, a four-byte
    // little-endian data length and then the data. The length is filled in afterwards with
    // putLe32.
    QByteArray longer = "\x03PNG" + QByteArray(4, '\0') + png;
    // png.size() + 1000 claims 1000 more bytes than actually follow.
    putLe32(longer, 4, uint32_t(png.size() + 1000));
    QByteArray huge = "\x03PNG" + QByteArray(4, '\0') + png;
    putLe32(huge, 4, 0xFFFFFFFFu);
    // The last three cases damage the name. 0xFF claims a name longer than what follows, 0 gives
    // an empty name, and three bytes end after two letters.
    const Case cases[] = {
        {longer, "a length past the end"},
        {huge, "a length of 4 GB"},
        {"\xFF" + png, "a name length past the end"},
        {"\x00" + png, "an empty name"},
        {QByteArray("\x03PN", 3), "cut inside the name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        expectSound(c.bytes);
    }
}

} // namespace
