// The XML of the OpenDocument package parts, written straight into a byte
// buffer: a package holds one element per cell, too many to build a tree
// for first. Text goes in as UTF-8 with the five special characters escaped.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <vector>

// `text` as UTF-8 with "&", "<", ">", '"' and "'" written as entities.
QByteArray OdfEscaped(QStringView text);

class OdfXmlWriter {
public:
    // Indented: each element on a line of its own, two blanks a level
    // (for parts that hold no mixed text). A fragment has no XML declaration.
    explicit OdfXmlWriter(bool indent = false, bool fragment = false);

    OdfXmlWriter& Start(const char* name);
    OdfXmlWriter& Attr(const char* name, QStringView value);
    OdfXmlWriter& Attr(const char* name, const char* value);
    // Content that is XML already (escaped text, text:s elements).
    OdfXmlWriter& Raw(const QByteArray& xml);
    // Closes the element started last.
    OdfXmlWriter& End();
    // An element with attributes and no content, in one call.
    OdfXmlWriter& Empty(const char* name, std::initializer_list<std::pair<const char*, QString>> attributes);

    QByteArray& Bytes() { return out_; }

private:
    void closeTag();
    void newLine();

    QByteArray out_;
    struct Open {
        const char* name;
        bool hasContent;
    };
    std::vector<Open> open_;
    bool tagOpen_ = false;
    bool indent_ = false;
};
