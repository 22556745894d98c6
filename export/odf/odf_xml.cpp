/*
 * Writes XML as a flat stream: Start leaves its tag open for Attr, the next child or Raw closes it
 * with '>', and End writes "/>" when nothing came, otherwise an end tag. A stack of open elements
 * holds the names and content flags, and its depth sets the indentation.
 */
#include "export/odf/odf_xml.h"

// Works on UTF-8 bytes: multi-byte sequences use only bytes of 0x80 and above, so they never match
// the five characters.
QByteArray OdfEscaped(QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() + 8);
    for (const char c : utf8) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

OdfXmlWriter::OdfXmlWriter(bool indent, bool fragment) : indent_(indent)
{
    if (fragment)
        return;
    out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    if (!indent_)
        out_ += '\n';
}

// Start calls this before pushing and End after popping, so both tags of an element sit at its own
// depth; lines end in "\r\n".
void OdfXmlWriter::newLine()
{
    if (!indent_)
        return;
    out_ += "\r\n";
    out_.append(qsizetype(open_.size()) * 2, ' ');
}

void OdfXmlWriter::closeTag()
{
    if (tagOpen_) {
        out_ += '>';
        tagOpen_ = false;
    }
}

// Marking the parent makes its End write an end tag instead of "/>".
OdfXmlWriter& OdfXmlWriter::Start(const char* name)
{
    closeTag();
    if (!open_.empty())
        open_.back().hasContent = true;
    newLine();
    out_ += '<';
    out_ += name;
    open_.push_back({name, false});
    tagOpen_ = true;
    return *this;
}

OdfXmlWriter& OdfXmlWriter::Attr(const char* name, QStringView value)
{
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    out_ += OdfEscaped(value);
    out_ += '"';
    return *this;
}

OdfXmlWriter& OdfXmlWriter::Attr(const char* name, const char* value)
{
    return Attr(name, QString::fromUtf8(value));
}

// Empty xml still closes the start tag, so End writes "<a></a>" with the end tag on the same line.
OdfXmlWriter& OdfXmlWriter::Raw(const QByteArray& xml)
{
    closeTag();
    if (!open_.empty() && !xml.isEmpty())
        open_.back().hasContent = true;
    out_ += xml;
    return *this;
}

OdfXmlWriter& OdfXmlWriter::End()
{
    const Open element = open_.back();
    open_.pop_back();
    if (tagOpen_ && !element.hasContent) {
        out_ += "/>";
        tagOpen_ = false;
        return *this;
    }
    closeTag();
    // Mixed content stays on its line; only children move the end tag down.
    if (element.hasContent && indent_ && out_.endsWith('>'))
        newLine();
    out_ += "</";
    out_ += element.name;
    out_ += '>';
    return *this;
}

OdfXmlWriter& OdfXmlWriter::Empty(const char* name, std::initializer_list<std::pair<const char*, QString>> attributes)
{
    Start(name);
    for (const auto& [attribute, value] : attributes)
        Attr(attribute, value);
    return End();
}
