// The binary property stream inside "PropData" attributes: a sequence of named
// entries whose values are integers, texts, bytes or nested lists.
#pragma once

#include "core/exception.h"

#include <QByteArray>

#include <cstdint>

// A stream that ends early or holds a value of an unexpected type.
class EPropDataError : public Exception {
public:
    using Exception::Exception;
};

class PropDataWriter {
public:
    // The entry name: one length byte and at most 255 bytes.
    void WriteName(const QByteArray& name);
    // The shortest of the 1-, 2- and 4-byte forms that holds the value.
    void WriteInteger(int64_t value);
    // Type 12 with a 4-byte length, whatever the length.
    void WriteText(const QByteArray& text);
    void WriteBytes(const QByteArray& bytes);
    void WriteListBegin();
    void WriteListEnd();

    const QByteArray& Data() const { return data_; }

private:
    void WriteLength(qsizetype length);

    QByteArray data_;
};

// Reads what PropDataWriter wrote, plus the other text forms (short, wide,
// UTF-8). Every read checks the bytes left; damage raises EPropDataError.
class PropDataReader {
public:
    enum ValueType : uint8_t {
        vaNull = 0, vaList = 1, vaInt8 = 2, vaInt16 = 3, vaInt32 = 4, vaString = 6, vaBinary = 10,
        vaLString = 12, vaWString = 18, vaInt64 = 19, vaUTF8String = 20,
    };

    explicit PropDataReader(QByteArray data) : data_(std::move(data)) {}

    bool AtEnd() const { return pos_ >= data_.size(); }
    QByteArray ReadName();
    ValueType NextValueType() const;
    int64_t ReadInteger();
    // Any text form; wide and UTF-8 texts come back in the ANSI code page.
    QByteArray ReadText();
    QByteArray ReadBytes();
    void ReadListBegin();
    // True (and consumed) when the list ends here.
    bool ReadListEnd();
    // Skips one value of any supported type, lists included.
    void SkipValue();

private:
    uint8_t ReadByte();
    QByteArray ReadRaw(qint64 count);
    uint32_t ReadLength();

    QByteArray data_;
    qsizetype pos_ = 0;
};

// Upper-case hexadecimal, two characters per byte.
QByteArray PropDataToHex(const QByteArray& data);
// Decodes pairs of hexadecimal digits up to the first character that is not
// one (a damaged attribute keeps the bytes decoded before the damage).
QByteArray PropDataFromHex(const QByteArray& hex);
