/*
 * Writes and reads the binary stream held in "PropData" attributes, where each value is one type
 * byte from PropDataReader::ValueType followed by its payload in little-endian order.
 * PropDataWriter only appends to its byte array, and PropDataReader walks the same bytes with the
 * cursor pos_. Every reader step checks the bytes left and throws the exception built by damaged()
 * when they run out or the type byte is unexpected. A list opens with vaList and is closed by a
 * vaNull byte, which SkipValue relies on to step over nested values. The hex helpers turn the
 * stream into attribute text and back.
 */
#include "report/serializer/prop_data.h"

#include "core/codepage.h"

#include <QString>

namespace {

// Lists inside lists deeper than this are not something the system writes.
constexpr int kMaxListNesting = 64;

// Returned rather than thrown, so each caller writes "throw damaged()" and the same message is
// used at every point of failure.
EPropDataError damaged()
{
    return EPropDataError(QStringLiteral("Damaged property data"));
}

// Returns -1 for anything that is not a hexadecimal digit, which PropDataFromHex treats as the end
// of the usable text.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

void PropDataWriter::WriteName(const QByteArray& name)
{
    // The length must fit in one byte, so a 300-byte name is stored as its first 255 bytes after
    // the length byte 0xFF.
    const QByteArray cut = name.left(255);
    data_.append(char(uint8_t(cut.size())));
    data_.append(cut);
}

void PropDataWriter::WriteInteger(int64_t value)
{
    // Picks the narrowest form that holds the value: -1 becomes vaInt8 followed by FF, and 200
    // becomes vaInt16 followed by C8 00.
    if (value >= INT8_MIN && value <= INT8_MAX) {
        data_.append(char(PropDataReader::vaInt8));
        data_.append(char(int8_t(value)));
    } else if (value >= INT16_MIN && value <= INT16_MAX) {
        data_.append(char(PropDataReader::vaInt16));
        for (int i = 0; i < 2; ++i)
            data_.append(char((uint64_t(value) >> (8 * i)) & 0xFF));
    } else if (value >= INT32_MIN && value <= INT32_MAX) {
        data_.append(char(PropDataReader::vaInt32));
        for (int i = 0; i < 4; ++i)
            data_.append(char((uint64_t(value) >> (8 * i)) & 0xFF));
    } else {
        data_.append(char(PropDataReader::vaInt64));
        for (int i = 0; i < 8; ++i)
            data_.append(char((uint64_t(value) >> (8 * i)) & 0xFF));
    }
}

void PropDataWriter::WriteLength(qsizetype length)
{
    // The length field is four bytes, and the reader takes it as unsigned, so longer data could
    // not be stored correctly.
    if (length > INT32_MAX)
        throw Exception(QStringLiteral("Property data longer than 2 GB cannot be stored"));
    for (int i = 0; i < 4; ++i)
        data_.append(char((uint32_t(length) >> (8 * i)) & 0xFF));
}

void PropDataWriter::WriteText(const QByteArray& text)
{
    data_.append(char(PropDataReader::vaLString));
    WriteLength(text.size());
    data_.append(text);
}

void PropDataWriter::WriteBytes(const QByteArray& bytes)
{
    data_.append(char(PropDataReader::vaBinary));
    WriteLength(bytes.size());
    data_.append(bytes);
}

void PropDataWriter::WriteListBegin()
{
    data_.append(char(PropDataReader::vaList));
}

void PropDataWriter::WriteListEnd()
{
    data_.append(char(PropDataReader::vaNull));
}

uint8_t PropDataReader::ReadByte()
{
    if (pos_ >= data_.size())
        throw damaged();
    return uint8_t(data_[pos_++]);
}

QByteArray PropDataReader::ReadRaw(qint64 count)
{
    // Comparing against the bytes left instead of computing pos_ + count cannot overflow, and a
    // negative count is rejected before mid() is called.
    if (count < 0 || count > data_.size() - pos_)
        throw damaged();
    const QByteArray bytes = data_.mid(pos_, qsizetype(count));
    pos_ += qsizetype(count);
    return bytes;
}

// Four bytes, least significant first; ReadByte fails if fewer than four remain.
uint32_t PropDataReader::ReadLength()
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= uint32_t(ReadByte()) << (8 * i);
    return value;
}

QByteArray PropDataReader::ReadName()
{
    const uint8_t length = ReadByte();
    return ReadRaw(length);
}

// Only looks at the next byte and does not advance. An unknown byte is cast through unchanged, and
// the callers' switch defaults reject it.
PropDataReader::ValueType PropDataReader::NextValueType() const
{
    if (pos_ >= data_.size())
        throw damaged();
    return ValueType(uint8_t(data_[pos_]));
}

int64_t PropDataReader::ReadInteger()
{
    int bytes = 0;
    switch (ReadByte()) {
    case vaInt8: bytes = 1; break;
    case vaInt16: bytes = 2; break;
    case vaInt32: bytes = 4; break;
    case vaInt64: bytes = 8; break;
    default: throw damaged();
    }
    // Example: vaInt16 followed by FE FF gives 0xFFFE; bit 15 is set, so the upper bits are filled
    // and the result is -2.
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= uint64_t(ReadByte()) << (8 * i);
    // Sign-extend from the stored width.
    if (bytes < 8 && (value >> (8 * bytes - 1)) & 1)
        value |= ~uint64_t(0) << (8 * bytes);
    return int64_t(value);
}

QByteArray PropDataReader::ReadText()
{
    switch (ReadByte()) {
    case vaString:
        return ReadRaw(ReadByte());
    case vaLString:
        return ReadRaw(ReadLength());
    case vaUTF8String:
        return FromUnicode(QString::fromUtf8(ReadRaw(ReadLength())), AnsiCodePage);
    case vaWString: {
        // The length counts UTF-16 units, so twice as many bytes are read. ReadRaw checks that
        // they exist before the QString is allocated.
        const qint64 units = ReadLength();
        const QByteArray raw = ReadRaw(units * 2);
        QString text(qsizetype(units), Qt::Uninitialized);
        for (qint64 i = 0; i < units; ++i)
            text[qsizetype(i)] = QChar(char16_t(uint8_t(raw[qsizetype(2 * i)]) | uint8_t(raw[qsizetype(2 * i + 1)]) << 8));
        return FromUnicode(text, AnsiCodePage);
    }
    default:
        throw damaged();
    }
}

QByteArray PropDataReader::ReadBytes()
{
    if (ReadByte() != vaBinary)
        throw damaged();
    return ReadRaw(ReadLength());
}

void PropDataReader::ReadListBegin()
{
    if (ReadByte() != vaList)
        throw damaged();
}

bool PropDataReader::ReadListEnd()
{
    // Leaves the position unchanged when the list goes on, so the caller can read the next value.
    if (NextValueType() != vaNull)
        return false;
    ++pos_;
    return true;
}

void PropDataReader::SkipValue()
{
    // depth counts the open lists. A scalar at depth 0 is skipped on its own. For the bytes 01 02
    // 05 00, the list raises depth to 1, the int8 5 is read, and the null drops depth back to 0,
    // which ends the loop.
    int depth = 0;
    do {
        switch (NextValueType()) {
        case vaList:
            if (++depth > kMaxListNesting)
                throw damaged();
            ++pos_;
            continue;
        case vaNull:
            if (depth == 0)
                throw damaged();
            --depth;
            ++pos_;
            continue;
        case vaInt8: case vaInt16: case vaInt32: case vaInt64:
            ReadInteger();
            break;
        case vaString: case vaLString: case vaWString: case vaUTF8String:
            ReadText();
            break;
        case vaBinary:
            ReadBytes();
            break;
        default:
            throw damaged();
        }
    } while (depth > 0);
}

QByteArray PropDataToHex(const QByteArray& data)
{
    return data.toHex().toUpper();
}

QByteArray PropDataFromHex(const QByteArray& hex)
{
    QByteArray bytes;
    bytes.reserve(hex.size() / 2);
    // Takes the text two characters at a time, and a trailing single character is ignored. For
    // example, "4A4G" yields the single byte 0x4A.
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
        const int high = hexDigit(hex[i]);
        const int low = hexDigit(hex[i + 1]);
        if (high < 0 || low < 0)
            break;
        bytes.append(char(high << 4 | low));
    }
    return bytes;
}
