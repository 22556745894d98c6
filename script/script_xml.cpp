/*
 * Converts between script XML documents and text: escapes values for attributes, loads a document
 * from a string and writes one back behind a declaration header.
 */
#include "script/script_xml.h"

#include "core/exception.h"
#include "core/xml/xml_exception.h"
#include "core/xml/xml_writer.h"

#include <QBuffer>

namespace ScriptXml {

QByteArray EncodeValue(const QString& value)
{
    // Works on UTF-8 bytes: bytes from 128 up pass through, so multibyte characters stay whole.
    const QByteArray bytes = value.toUtf8();
    QByteArray out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        // Control bytes other than tab, quotes, angle brackets and ampersands become decimal
        // references: '<' gives "&#60;", a newline "&#10;".
        if ((u < 32 && u != '\t') || u == '"' || u == '<' || u == '>' || u == '&') {
            out += "&#";
            out += QByteArray::number(u);
            out += ';';
        } else {
            out += c;
        }
    }
    return out;
}

void LoadFromText(TfrxXMLDocument& document, const QString& text)
{
    QBuffer buffer;
    buffer.setData(text.toUtf8());
    buffer.open(QIODevice::ReadOnly);
    document.LoadFromStream(buffer);
    // Text that yields no root element raises rather than leaving an empty document.
    if (document.Root().Name().isEmpty())
        throw TfrxInvalidXMLException(QStringLiteral("no element"));
}

QString SaveToText(const TfrxXMLItem& root, bool autoIndent)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The declaration is followed by CR LF only when indenting.
    buffer.write(autoIndent ? "<?xml version=\"1.0\"?>\r\n" : "<?xml version=\"1.0\"?>");
    TfrxXMLWriter writer(buffer);
    writer.SetAutoIndent(autoIndent);
    // The writer reads unloaded items back; a script document has none.
    writer.WriteRootItem(const_cast<TfrxXMLItem&>(root));
    return QString::fromUtf8(buffer.data());
}

} // namespace ScriptXml
