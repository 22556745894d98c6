// Password protection of PDF files: the standard security handler at
// revision 3 with a 128-bit RC4 key, computed once per export, and the
// per-object encryption of streams and strings.
#pragma once

#include <QByteArray>
#include <QString>

enum TfrxPDFProtection { ePrint = 1, eModify = 2, eCopy = 4, eAnnot = 8 };
using TfrxPDFProtectionFlags = int;

// MD5 digest (16 bytes).
QByteArray Md5(const QByteArray& data);
// RC4 keystream applied to `data` in place; encrypting and decrypting are the same.
void Rc4(const QByteArray& key, QByteArray& data);

class TfrxPDFSecurity {
public:
    // The permission word of the encryption dictionary for a set of flags.
    static int Permissions(TfrxPDFProtectionFlags flags) { return 4 * (flags & 15) - 64; }

    // Computes O, U and the document key. An empty owner password takes the
    // user password; passwords longer than 32 bytes are cut. `fileId` is the
    // 16 bytes of the file identifier.
    void Setup(QByteArray ownerPassword, const QByteArray& userPassword, TfrxPDFProtectionFlags flags,
               const QByteArray& fileId);

    const QByteArray& Owner() const { return owner_; }
    const QByteArray& User() const { return user_; }
    const QByteArray& Key() const { return key_; }
    int P() const { return p_; }

    QByteArray ObjectKey(int objectNumber) const;
    QByteArray Encrypt(int objectNumber, QByteArray data) const;
    // A text string of object `objectNumber` as a literal: UTF-16 with its
    // byte-order mark, encrypted, escaped, in parentheses.
    QByteArray EncryptString(int objectNumber, const QString& text) const;
    // Bytes escaped for a literal string (without the parentheses).
    static QByteArray Escape(const QByteArray& bytes);
    // The encryption entry of the trailer.
    QByteArray Dictionary() const;

private:
    QByteArray owner_;
    QByteArray user_;
    QByteArray key_;
    int p_ = -4;
};
