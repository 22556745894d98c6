// Pictures loaded from bytes: every format recognised by its first bytes,
// the optional 8-byte length header, and damaged or oversized data that must
// fail clearly and leave the picture empty.
#include "report/picture_view.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The EXPECT makes a format that Qt cannot encode show up as a failure rather than as empty bytes.
// The default size is 12 x 8, which the format test checks after decoding.
QByteArray encoded(const char* format, int width = 12, int height = 8)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

// Passes true. Only LoadingFromTheCurrentPosition passes false, for a stream it has already seeked
// into. The result is 0 on success and E_INVALIDARG on failure.
uint32_t load(TfrxPictureView& view, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return view.LoadPictureFromStream(buffer, true);
}

// Writes the most significant byte first; for example, 60000 becomes 00 00 EA 60. The caller must
// keep d[at + 3] inside the array.
void putBe32(QByteArray& d, int at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        d[at + i] = char(v >> (24 - 8 * i));
}

// Writes the least significant byte first, the order of the length field and the bitmap header
// fields.
void putLe32(QByteArray& d, int at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        d[at + i] = char(v >> (8 * i));
}

// Builds the 8-byte header and puts the picture after it. The length at offset 4 is the picture's
// size plus lengthDelta, so a delta of 1 writes a length one more than the data that follows.
QByteArray lengthHeader(const QByteArray& picture, int lengthDelta = 0)
{
    QByteArray header(8, '\0');
    header[0] = 1;
    header[3] = 1; // 256
    putLe32(header, 4, uint32_t(picture.size() + lengthDelta));
    return header + picture;
}

} // namespace

TEST(GraphicPicture, FormatsRecognisedByFirstBytes)
{
    struct Case {
        QByteArray bytes;
        PictureFormat format;
        const char* why;
    };
    const Case cases[] = {
        {encoded("BMP"), PictureFormat::Bitmap, "\"BM\" and at least 14 bytes"},
        {encoded("JPEG"), PictureFormat::Jpeg, "0xFF 0xD8"},
        {encoded("PNG"), PictureFormat::Png, "the PNG signature"},
        {encoded("ICO"), PictureFormat::Icon, "the 16-bit word at offset 2 is 1"},
        {lengthHeader(encoded("BMP")), PictureFormat::Bitmap, "the 8-byte header with the exact length is skipped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TfrxPictureView view;
        EXPECT_EQ(load(view, c.bytes), 0u) << view.Picture().LastError().toStdString();
        EXPECT_EQ(view.Picture().Format(), c.format);
        EXPECT_EQ(view.Picture().Width(), 12);
        EXPECT_EQ(view.Picture().Height(), 8);
    }
}

TEST(GraphicPicture, GifFromItsSignature)
{
    // GIF is built by hand: 2 x 1 pixels, a two-colour table, one LZW block.
    const QByteArray gif = QByteArray::fromHex("474946383961020001008000" "00ff0000ffffff"
                                               "2c00000000020001000002024c01003b");
    TfrxPictureView view;
    ASSERT_EQ(load(view, gif), 0u) << view.Picture().LastError().toStdString();
    EXPECT_EQ(view.Picture().Format(), PictureFormat::Gif);
    EXPECT_EQ(view.Picture().Width(), 2);
}

TEST(GraphicPicture, BadPicturesFailAndLeaveNoPicture)
{
    const QByteArray jpeg = encoded("JPEG", 64, 64);
    const QByteArray png = encoded("PNG", 64, 64);
    QByteArray lyingBmp = encoded("BMP", 64, 64);
    // Offset 22 of the bitmap's info header holds its height.
    putLe32(lyingBmp, 22, 4000); // height far beyond the pixel data present
    QByteArray hugePng = png;
    // Offsets 16 and 20 of a PNG hold the width and height from its IHDR chunk.
    putBe32(hugePng, 16, 60000);
    putBe32(hugePng, 20, 60000);
    QByteArray hugeBmp = encoded("BMP");
    // Offsets 18 and 22 of the bitmap header hold its width and height.
    putLe32(hugeBmp, 18, 60000);
    putLe32(hugeBmp, 22, 60000);
    QByteArray randomBm(400, '\x5A');
    randomBm[0] = 'B';
    randomBm[1] = 'M';
    QByteArray randomJpeg(400, '\x37');
    randomJpeg[0] = char(0xFF);
    randomJpeg[1] = char(0xD8);
    QByteArray randomIcon(64, '\x11');
    randomIcon[2] = 0;
    randomIcon[3] = 0;
    QByteArray emf(120, '\0');
    // Offset 40 is where an enhanced metafile keeps its " EMF" signature.
    std::memcpy(emf.data() + 40, " EMF", 4);

    struct Case {
        QByteArray bytes;
        bool recognised;
        const char* why;
    };
    const Case cases[] = {
        {jpeg.left(jpeg.size() / 2), true, "a JPEG cut in half has no end marker"},
        {png.left(png.size() - 20), true, "a PNG cut before its end chunk"},
        {lyingBmp, true, "a bitmap whose header promises more rows than there are bytes"},
        {hugePng, true, "a 60000 x 60000 PNG header is refused before decoding"},
        {hugeBmp, true, "a 60000 x 60000 bitmap header is refused before decoding"},
        {randomBm, true, "random bytes after \"BM\""},
        {randomJpeg, true, "random bytes after the JPEG start marker"},
        {randomIcon, true, "random bytes that pass the icon test"},
        {emf, true, "an enhanced metafile: recognised, not supported"},
        {QByteArray("\x01\x02\x03\x04\x05", 5), false, "in no known format"},
        {lengthHeader(encoded("BMP"), 1), false,
         "a header with the wrong length is part of the data, which then starts with no known signature"},
    };
    // Each case first loads a valid PNG and clears PictureChanged. This shows that a failed load
    // both empties a picture that was already there and reports a change.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TfrxPictureView view;
        ASSERT_EQ(load(view, encoded("PNG")), 0u);
        view.PictureChanged = false;
        EXPECT_EQ(load(view, c.bytes), TfrxPictureView::E_INVALIDARG);
        EXPECT_TRUE(view.Picture().IsEmpty()) << "a failed load leaves no picture behind";
        EXPECT_TRUE(view.Picture().Image().isNull());
        EXPECT_TRUE(view.PictureChanged);
        // Only data in a recognised format has to keep a reason; unknown bytes may fail without
        // one.
        if (c.recognised) {
            EXPECT_FALSE(view.Picture().LastError().isEmpty()) << "the reason is kept";
        }
    }
}

TEST(GraphicPicture, EmptyStreamLoadsNothingAndKeepsThePicture)
{
    TfrxPictureView view;
    ASSERT_EQ(load(view, encoded("PNG")), 0u);
    // Unlike damaged data, an empty stream leaves the previous picture in place.
    EXPECT_EQ(load(view, QByteArray()), TfrxPictureView::E_INVALIDARG);
    EXPECT_FALSE(view.Picture().IsEmpty());
}

TEST(GraphicPicture, LoadingFromTheCurrentPosition)
{
    TfrxPictureView view;
    QBuffer buffer;
    buffer.setData(QByteArray("junk") + encoded("PNG"));
    buffer.open(QIODevice::ReadOnly);
    buffer.seek(4);
    // With false, reading starts at the seeked position 4, past the four bytes of junk, so the PNG
    // is found.
    EXPECT_EQ(view.LoadPictureFromStream(buffer, false), 0u);
    EXPECT_EQ(view.Picture().Format(), PictureFormat::Png);
}

TEST(GraphicPicture, AutoSizeFollowsThePicture)
{
    TfrxPictureView view;
    view.SetBounds(0, 0, 50, 50);
    view.SetAutoSize(true);
    // After the load, the 50 x 50 bounds change to the picture's 30 x 20 pixels.
    ASSERT_EQ(load(view, encoded("PNG", 30, 20)), 0u);
    EXPECT_EQ(view.Width(), 30);
    EXPECT_EQ(view.Height(), 20);
}

TEST(GraphicPicture, FileLinkLoadsAnExistingFileAndClearsForAMissingOne)
{
    TfrxPictureView view;
    view.FileLink = QStringLiteral(VANTOR_TEST_DATA "/pictures/green.png");
    view.LoadFileLink();
    EXPECT_EQ(view.Picture().Format(), PictureFormat::Png);
    view.FileLink = QStringLiteral(VANTOR_TEST_DATA "/pictures/missing.png");
    // A link to a file that does not exist clears the picture loaded from the first link.
    view.LoadFileLink();
    EXPECT_TRUE(view.Picture().IsEmpty());
}

TEST(GraphicPicture, StoredDataReadsBackAndDamagedDataLeavesNoPicture)
{
    TPicture picture;
    picture.LoadFromData(encoded("JPEG"));
    const QByteArray data = picture.SaveData();
    // The stored data starts with a count byte of 4 and the four letters of the format name.
    EXPECT_EQ(data.left(5), QByteArray("\x04JPEG", 5));

    TPicture again;
    again.LoadData(data);
    EXPECT_EQ(again.Format(), PictureFormat::Jpeg);
    EXPECT_EQ(again.Bytes(), picture.Bytes());

    TPicture damaged;
    // Half of the stored data fails to load. The picture stays empty and keeps the reason in
    // LastError.
    damaged.LoadData(data.left(data.size() / 2));
    EXPECT_TRUE(damaged.IsEmpty());
    EXPECT_FALSE(damaged.LastError().isEmpty());
}
