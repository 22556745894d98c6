/*
 * Computes the O and U entries and the 128-bit document key from padded passwords, the permission
 * word and the file identifier, then derives a key for each object and RC4-encrypts streams and
 * strings with it. Setup must run first: ObjectKey, Encrypt, EncryptString and Dictionary read the
 * owner_, user_, key_ and p_ it fills.
 */
#include "export/pdf/pdf_security.h"

#include <QCryptographicHash>

#include <array>
#include <utility>

namespace {

// Fill bytes appended after a password so that every padded password is exactly 32 bytes long.
const unsigned char Padding[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                                   0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                                   0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

QByteArray padded(const QByteArray& password)
{
    // A 40-byte password keeps its first 32 bytes and takes no fill; a 5-byte one takes the first
    // 27 table bytes; an empty one becomes the whole table.
    QByteArray result = password.left(32);
    result.append(reinterpret_cast<const char*>(Padding), 32 - result.size());
    return result;
}

// The keys of the 19 extra RC4 passes are the base key with every byte XORed with the pass number,
// 1 to 19.
QByteArray xorKey(const QByteArray& key, int value)
{
    QByteArray result = key;
    for (char& c : result)
        c = char(uchar(c) ^ value);
    return result;
}

} // namespace

QByteArray Md5(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Md5);
}

void Rc4(const QByteArray& key, QByteArray& data)
{
    // An empty key leaves the data as it is; the modulo by key.size() below needs at least one
    // byte.
    if (key.isEmpty())
        return;
    std::array<unsigned char, 256> s;
    for (int i = 0; i < 256; ++i)
        s[size_t(i)] = uchar(i);
    unsigned j = 0;
    // The identity permutation is shuffled by the key, read over and over: a 16-byte key is read
    // 16 times in the 256 steps.
    for (int i = 0; i < 256; ++i) {
        j = (j + s[size_t(i)] + uchar(key[i % key.size()])) & 255;
        std::swap(s[size_t(i)], s[j]);
    }
    unsigned i = 0;
    j = 0;
    // Each byte is XORed with the next keystream byte, so a second call with the same key restores
    // the input.
    for (char& c : data) {
        i = (i + 1) & 255;
        j = (j + s[i]) & 255;
        std::swap(s[i], s[j]);
        c = char(uchar(c) ^ s[(s[i] + s[j]) & 255]);
    }
}

void TfrxPDFSecurity::Setup(QByteArray ownerPassword, const QByteArray& userPassword, TfrxPDFProtectionFlags flags,
                            const QByteArray& fileId)
{
    if (ownerPassword.isEmpty())
        ownerPassword = userPassword;
    p_ = Permissions(flags);

    // Owner key: MD5 of the padded owner password, hashed 50 more times, 16 bytes in all.
    QByteArray h = Md5(padded(ownerPassword));
    for (int i = 0; i < 50; ++i)
        h = Md5(h);
    // O is the padded user password encrypted with that key and then with the same key XORed with
    // 1 through 19, giving 32 bytes.
    owner_ = padded(userPassword);
    Rc4(h, owner_);
    for (int i = 1; i <= 19; ++i)
        Rc4(xorKey(h, i), owner_);

    // The permission word goes in as four bytes, low byte first: P = -60 adds C4 FF FF FF.
    QByteArray seed = padded(userPassword) + owner_;
    const quint32 p = quint32(p_);
    for (int shift = 0; shift < 32; shift += 8)
        seed.append(char((p >> shift) & 0xFF));
    seed.append(fileId);
    key_ = Md5(seed);
    for (int i = 0; i < 50; ++i)
        key_ = Md5(key_);

    // U: MD5 of the fill table and the file identifier, encrypted in 20 passes like O but with the
    // document key, then 16 zero bytes to make 32.
    user_ = Md5(QByteArray(reinterpret_cast<const char*>(Padding), 32) + fileId);
    Rc4(key_, user_);
    for (int i = 1; i <= 19; ++i)
        Rc4(xorKey(key_, i), user_);
    user_.append(QByteArray(16, '\0'));
}

QByteArray TfrxPDFSecurity::ObjectKey(int objectNumber) const
{
    // Object key seed: the document key, the low three bytes of the object number low byte first,
    // and generation 0 as two zero bytes; object 300 (0x12C) adds 2C 01 00 00 00.
    QByteArray seed = key_;
    seed.append(char(objectNumber & 0xFF));
    seed.append(char((objectNumber >> 8) & 0xFF));
    seed.append(char((objectNumber >> 16) & 0xFF));
    seed.append(2, '\0');
    return Md5(seed).left(16);
}

QByteArray TfrxPDFSecurity::Encrypt(int objectNumber, QByteArray data) const
{
    Rc4(ObjectKey(objectNumber), data);
    return data;
}

QByteArray TfrxPDFSecurity::EncryptString(int objectNumber, const QString& text) const
{
    QByteArray bytes("\xFE\xFF", 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xFF));
    }
    // Encrypted bytes can hold parentheses, backslashes or line ends, so they are escaped before
    // going between the parentheses.
    return '(' + Escape(Encrypt(objectNumber, bytes)) + ')';
}

QByteArray TfrxPDFSecurity::Escape(const QByteArray& bytes)
{
    QByteArray result;
    result.reserve(bytes.size() + 8);
    for (char c : bytes) {
        switch (c) {
        case '\n': result += "\\n"; break;
        case '\r': result += "\\r"; break;
        case '(': result += "\\("; break;
        case ')': result += "\\)"; break;
        case '\\': result += "\\\\"; break;
        default: result += c; break;
        }
    }
    return result;
}

QByteArray TfrxPDFSecurity::Dictionary() const
{
    // O and U are arbitrary bytes, so they go through Escape as literal strings.
    return "/Encrypt <<\r\n/Filter /Standard\r\n/V 2\r\n/R 3\r\n/Length 128\r\n/P " + QByteArray::number(p_) +
           "\r\n/O (" + Escape(owner_) + ")\r\n/U (" + Escape(user_) + ")\r\n>>\r\n";
}
