/*
 * Reads and writes the engine's XML model as text. LoadFromText walks the tags with TagReader,
 * splits each tag with splitTag into a name and raw attribute text, and builds the tree under
 * root_ with a stack of open items; text between tags is dropped. SaveToText and WriteItem both go
 * through writeTree, which writes with an explicit stack of frames, so a deep tree never deepens
 * the call stack. Malformed input ends in invalidFormat, which raises Exception "Invalid file
 * format".
 */
#include "script/xml_document.h"

#include "core/exception.h"

#include <vector>

namespace {

[[noreturn]] void invalidFormat(qsizetype offset)
{
    Q_UNUSED(offset);
    throw Exception(QStringLiteral("Invalid file format"));
}

// Only these four characters separate a tag's name from its attributes; other Unicode spaces count
// as part of the name.
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Reads tags one after the other; text between tags carries nothing here.
class TagReader {
public:
    // text_ is a reference, so the string must outlive the reader; LoadFromText keeps its own
    // argument alive for the whole read.
    explicit TagReader(const QString& text) : text_(text) {}

    // The next tag's inner text (between '<' and '>'), comments skipped;
    // false at the end of the input.
    bool next(QString& tag)
    {
        while (true) {
            const qsizetype open = text_.indexOf(u'<', pos_);
            if (open < 0) {
                pos_ = text_.size();
                return false;
            }
            // Set before the comment check, so after a skipped comment it is overwritten by the
            // next real tag and always marks the last tag returned.
            tagStart_ = open;
            if (QStringView(text_).mid(open + 1).startsWith(u"!--")) {
                // The search starts just after "<!--", so the dashes of the opener cannot also
                // close it: "<!---->" ends at offset 4 and reading goes on at 7.
                const qsizetype end = text_.indexOf(u"-->", open + 4);
                if (end < 0)
                    invalidFormat(open);
                pos_ = end + 3;
                continue;
            }
            qsizetype i = open + 1;
            // A second '<' before the '>' is an error, so an unclosed tag cannot swallow the next
            // one; attribute values never hold a bare '>' because EncodeValue writes it as &#62;.
            while (i < text_.size() && text_[i] != u'>') {
                if (text_[i] == u'<')
                    invalidFormat(i);
                ++i;
            }
            if (i >= text_.size())
                invalidFormat(open);
            tag = text_.mid(open + 1, i - open - 1);
            pos_ = i + 1;
            return true;
        }
    }
    qsizetype tagStart() const { return tagStart_; }

private:
    const QString& text_;
    qsizetype pos_ = 0;
    qsizetype tagStart_ = 0;
};

// Splits a tag into name and attribute text; `empty` when it closes itself.
void splitTag(QString tag, QString& name, QString& attrs, bool& empty)
{
    empty = false;
    // The slash must sit right before '>': "<a x/>" and "<a x />" both give an empty element, with
    // "x" and "x " as the attribute text.
    if (tag.endsWith(u'/')) {
        empty = true;
        tag.chop(1);
    }
    qsizetype i = 0;
    // The name ends at the first blank, and only that one blank is dropped: "item  a=\"1\"" gives
    // name "item" and attrs " a=\"1\""; a tag with no blank has no attribute text.
    while (i < tag.size() && !isBlank(tag[i]))
        ++i;
    name = tag.left(i);
    attrs = i < tag.size() ? tag.mid(i + 1) : QString();
}

void writeTree(const TfsXMLItem& root, bool autoIndent, QString& out)
{
    struct Frame {
        const TfsXMLItem* item;
        int next; // next child to write; -1 before the opening tag
        int depth;
    };
    std::vector<Frame> stack{{&root, -1, 0}};
    const auto indent = [&](int depth) {
        if (autoIndent)
            out += QString(depth * 2, u' ');
    };
    const auto endLine = [&] {
        if (autoIndent)
            out += u'\n';
    };
    while (!stack.empty()) {
        // push_back below may reallocate the vector and leave f and item dangling, so right after
        // pushing the loop continues and reads stack.back() again.
        Frame& f = stack.back();
        const TfsXMLItem& item = *f.item;
        if (f.next < 0) {
            indent(f.depth);
            // The attribute text is written exactly as stored, since items keep it already
            // encoded.
            out += u'<' + item.Name();
            if (!item.Text().isEmpty())
                out += u' ' + item.Text();
            // A childless item is written as one self-closing tag and leaves the stack at once.
            if (item.Count() == 0) {
                out += u"/>";
                endLine();
                stack.pop_back();
                continue;
            }
            out += u'>';
            endLine();
            f.next = 0;
        }
        if (f.next < item.Count()) {
            const TfsXMLItem* child = item.Item(f.next++);
            stack.push_back({child, -1, f.depth + 1});
            continue;
        }
        // All children are written; the closing tag gets the same indent as the opening one.
        indent(f.depth);
        out += QStringLiteral("</") + item.Name() + u'>';
        endLine();
        stack.pop_back();
    }
}

} // namespace

TfsXMLDocument::TfsXMLDocument() : root_(std::make_unique<TfsXMLItem>()) {}

void TfsXMLDocument::SetRoot(std::unique_ptr<TfsXMLItem> root)
{
    root_ = std::move(root);
}

void TfsXMLDocument::Clear()
{
    root_ = std::make_unique<TfsXMLItem>();
}

void TfsXMLDocument::LoadFromText(const QString& text)
{
    // The root is filled in place, so when an error is raised the root keeps whatever was read
    // before it.
    Clear();
    TagReader reader(text);
    QString tag;
    // The first tag, comments aside, must be the "<?xml" declaration, compared case-sensitively.
    if (!reader.next(tag) || !tag.startsWith(QStringLiteral("?xml")))
        invalidFormat(0);

    // Open elements, innermost last; the root item is filled in place.
    std::vector<TfsXMLItem*> open;
    bool rootRead = false;
    while (reader.next(tag)) {
        // Further processing instructions and declarations such as "<!DOCTYPE ...>" are read past.
        if (tag.startsWith(u'?') || tag.startsWith(u'!'))
            continue;
        if (tag.startsWith(u'/')) {
            // The closing name is trimmed and compared case-insensitively with the innermost open
            // element, so "</ ITEM >" closes "item".
            if (open.empty() || tag.mid(1).trimmed().compare(open.back()->Name(), Qt::CaseInsensitive) != 0)
                invalidFormat(reader.tagStart());
            open.pop_back();
            // Closing the root ends the read; the rest of the text is never looked at.
            if (open.empty())
                return;
            continue;
        }
        QString name, attrs;
        bool empty = false;
        splitTag(tag, name, attrs, empty);
        // After splitTag has removed one slash, a second one at the end of the attributes also
        // marks the element as empty.
        if (!empty && attrs.endsWith(u'/')) {
            empty = true;
            attrs.chop(1);
        }
        TfsXMLItem* item;
        if (!rootRead) {
            item = root_.get();
            item->SetName(name);
            item->SetText(attrs);
            rootRead = true;
        } else if (!open.empty()) {
            item = open.back()->Add(name, attrs);
        } else {
            return; // anything after the root element is not read
        }
        if (empty) {
            // A self-closing root is the whole document.
            if (open.empty())
                return;
        } else {
            open.push_back(item);
        }
    }
    // The input ran out with elements still open, or with no element at all after the declaration.
    if (!open.empty() || !rootRead)
        invalidFormat(text.size());
}

QString TfsXMLDocument::SaveToText(bool autoIndent) const
{
    // The header is fixed and names no encoding.
    QString out = QStringLiteral("<?xml version=\"1.0\"?>");
    if (autoIndent)
        out += u'\n';
    writeTree(*root_, autoIndent, out);
    return out;
}

QString TfsXMLDocument::WriteItem(const TfsXMLItem& item, bool autoIndent)
{
    QString out;
    writeTree(item, autoIndent, out);
    return out;
}
