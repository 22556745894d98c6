// The script engine's documents, grammars and intermediate programs, on the
// system's XML model (core/xml): element names are ASCII, attribute values
// UTF-8 text. These helpers read and build them in the engine's own terms.
#pragma once

#include "core/xml/xml_document.h"
#include "core/xml/xml_item.h"

#include <QByteArray>
#include <QIODevice> // the documents are made where this header is read
#include <QString>

#include <memory>

namespace ScriptXml {

// The attribute's value as text; a missing attribute reads as empty.
inline QString Prop(const TfrxXMLItem& item, const char* name)
{
    return QString::fromUtf8(item.Prop(QByteArray::fromRawData(name, qsizetype(qstrlen(name)))));
}

inline bool HasProp(const TfrxXMLItem& item, const char* name)
{
    return item.HasProp(QByteArray::fromRawData(name, qsizetype(qstrlen(name))));
}

// The first child of that name (letter case ignored), or null; unlike
// TfrxXMLItem::FindItem it never adds one.
inline const TfrxXMLItem* Child(const TfrxXMLItem& item, const QByteArray& name)
{
    const int index = item.Find(name);
    return index < 0 ? nullptr : &item.Items(index);
}

inline bool Named(const TfrxXMLItem& item, const char* name)
{
    return item.Name().compare(name, Qt::CaseInsensitive) == 0;
}

inline std::unique_ptr<TfrxXMLItem> Make(const QByteArray& name, const QByteArray& attributes = {})
{
    auto item = std::make_unique<TfrxXMLItem>(name);
    item->SetText(attributes);
    return item;
}

inline TfrxXMLItem& Add(TfrxXMLItem& parent, const QByteArray& name, const QByteArray& attributes = {})
{
    return parent.AddItem(Make(name, attributes));
}

// An attribute value as written into a start tag: everything that could be
// taken for markup, '&' and the control characters but tab as decimal
// references ("&#60;"), so that a literal "&#65;" or "&quot;" inside a script
// string comes back as written and the document stays well-formed XML.
QByteArray EncodeValue(const QString& value);

// Reads a grammar or an intermediate program from its text; raises Exception
// "Invalid file format" for text that holds no element.
void LoadFromText(TfrxXMLDocument& document, const QString& text);

// The "<?xml ...?>" line and the tree, with auto-indent one element per line.
QString SaveToText(const TfrxXMLItem& root, bool autoIndent = true);

} // namespace ScriptXml
