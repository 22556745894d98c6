// The structure of the file: numbered objects and their cross-reference,
// streams, pages and the page tree, fonts, outline, links, document
// information, catalog and trailer.
#include "export/pdf/pdf_writer.h"

#include "core/exception.h"
#include "core/rounding.h"
#include "core/xml/xml_document.h"
#include "engine/preview_pages.h"
#include "report/custom_outline.h"
#include "report/custom_preview_pages.h"
#include "report/report.h"
#include "report/view.h"

#include <QDateTime>
#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace PdfSyntax;

namespace {

// The six-letter tag that marks a font file cut down to some glyphs, derived
// from the glyphs so that the same text gives the same file.
QByteArray subsetTag(const TfrxPDFFont& font)
{
    // The seed is the font's PDF name followed by every used glyph as four hex digits; the first
    // six bytes of its MD5 digest, each taken modulo 26, pick six capitals, so the same name and
    // glyph list always give the same tag.
    QByteArray seed = font.PdfName();
    for (quint32 glyph : font.UsedGlyphs())
        seed += hex4(glyph);
    const QByteArray digest = Md5(seed);
    QByteArray tag;
    for (int i = 0; i < 6; ++i)
        tag += char('A' + uchar(digest[i]) % 26);
    return tag;
}

// A literal string of printable ASCII with balanced parentheses, else the
// URI's bytes in hexadecimal. A URI is a string of ASCII bytes to readers:
// other characters go in percent-encoded UTF-8, as a browser sends them
// (UTF-16 code units would put zero bytes into the address, and readers
// cut it there).
QByteArray uriString(const QString& url)
{
    // Depth counts open parentheses: a byte outside 32–126, or a closing parenthesis with none
    // open, rules out the literal form at once, and an unclosed one rules it out at the end. E.g.
    // "a(b)" stays literal, while "a)b(" ends at depth 0 but went below it, so it is written in
    // hex.
    int depth = 0;
    bool literal = true;
    for (QChar c : url) {
        if (c.unicode() < 32 || c.unicode() > 126) {
            literal = false;
            break;
        }
        if (c == u'(')
            ++depth;
        if (c == u')' && --depth < 0) {
            literal = false;
            break;
        }
    }
    if (literal && depth == 0) {
        QByteArray text = url.toLatin1();
        // Balanced parentheses may stand unescaped in a literal string, so only the backslash is
        // doubled: a\b becomes (a\\b).
        text.replace("\\", "\\\\");
        return '(' + text + ')';
    }
    QByteArray bytes;
    const QByteArray utf8 = url.toUtf8();
    // Printable bytes pass unchanged and every other UTF-8 byte becomes %XX, so é, bytes C3 A9,
    // becomes %C3%A9; the result is then written as upper-case hex digits, two per byte.
    for (char c : utf8) {
        const uchar u = uchar(c);
        if (u >= 32 && u <= 126)
            bytes += c;
        else
            bytes += '%' + QByteArray::number(u, 16).toUpper().rightJustified(2, '0');
    }
    return '<' + bytes.toHex().toUpper() + '>';
}

} // namespace

void TfrxPDFExport::Writer::write(const QByteArray& bytes)
{
    // written counts every byte handed over, flushed or not, so it is the file offset that
    // beginObject and writeTrailer record; the buffer goes to the device once it passes 64 KiB.
    pending += bytes;
    written += bytes.size();
    if (pending.size() > (1 << 16))
        flush();
}

void TfrxPDFExport::Writer::flush()
{
    if (pending.isEmpty())
        return;
    // A short write raises Exception with the device's message; pending is only cleared after a
    // complete write.
    if (out->write(pending) != pending.size())
        throw Exception(QStringLiteral("Cannot write the PDF file: %1").arg(out->errorString()));
    pending.clear();
}

int TfrxPDFExport::Writer::reserve()
{
    // Numbers start at 1, and each one is its xref slot index plus one; the slot holds 0 until
    // beginObject records the offset, so a number reserved but never begun keeps offset 0 in the
    // cross-reference.
    xref.push_back(0);
    return int(xref.size());
}

void TfrxPDFExport::Writer::beginObject(int number)
{
    // The offset is taken before the header line, so it points at "N 0 obj"; number indexes xref
    // unchecked and must come from reserve.
    xref[size_t(number - 1)] = written;
    write(QByteArray::number(number) + " 0 obj" + Eol);
}

void TfrxPDFExport::Writer::writeStream(int number, const QByteArray& raw, const QByteArray& extra, bool withLength1,
                                        bool compress)
{
    // Length1 carries the size before compression and Length the size of the bytes actually
    // stored; only a compressed stream gets /Filter /FlateDecode.
    writeStreamData(number, compress ? deflater.Deflate(raw) : raw, raw.size(), extra, withLength1, compress);
}

void TfrxPDFExport::Writer::writeStreamData(int number, QByteArray data, qsizetype rawSize, const QByteArray& extra,
                                            bool withLength1, bool compressed)
{
    // Encryption is applied after compression and keyed by the object number, so /Length counts
    // the encrypted bytes.
    if (protectedDoc)
        data = security.Encrypt(number, data);
    beginObject(number);
    QByteArray dict = "<< " + extra;
    if (compressed)
        dict += "/Filter /FlateDecode ";
    dict += "/Length " + QByteArray::number(data.size());
    if (withLength1)
        dict += " /Length1 " + QByteArray::number(rawSize);
    write(dict + " >>" + Eol + "stream" + Eol);
    write(data);
    write(Eol + "endstream" + Eol + "endobj" + Eol);
}

void TfrxPDFExport::Writer::writeDeflatedContent()
{
    if (!pageDeflater.Holding())
        return;
    // Take blocks until the background thread has finished this stream, which is then written
    // under the object number passed to Give.
    PdfBackgroundDeflater::Stream stream = pageDeflater.Take();
    writeStreamData(stream.Number, std::move(stream.Packed), stream.Raw.size(), QByteArray(), false, true);
}

QByteArray TfrxPDFExport::Writer::textString(int number, const QString& text) const
{
    // Unprotected text is UTF-16 hex behind the FEFF byte-order mark: "Ab" becomes <FEFF00410062>.
    if (protectedDoc)
        return security.EncryptString(number, text);
    return "<FEFF" + utf16Hex(text) + '>';
}

void TfrxPDFExport::Writer::writeHeader()
{
    write("%PDF-1.5" + Eol);
    // Binary bytes in the second line mark the file as binary for transfer programs.
    write("%\xE2\xE3\xCF\xD3" + Eol);
    // Reserving first makes the page tree object 1, which every page names as /Parent before the
    // tree itself is written.
    reserve(); // object 1, the page tree, written last
}

void TfrxPDFExport::Writer::writePage(int contentNumber)
{
    // Fonts are numbered before the page so its resource dictionary can point at them; their
    // objects are written later by writeFonts.
    for (const auto& font : fonts) {
        if (!font->ObjectNumber)
            font->ObjectNumber = reserve();
    }
    const int pageNumber = reserve();
    QByteArray s = "<<" + Eol + "/Type /Page" + Eol + "/Parent 1 0 R" + Eol + "/MediaBox [0 0 " + num(pageWidth) + ' ' +
                   num(pageHeight) + " ]" + Eol;
    if (!annotRefs.isEmpty())
        s += "/Annots [" + annotRefs + "]" + Eol;
    s += "/Resources <<" + Eol + "/Font << ";
    for (const auto& font : fonts)
        s += font->ResourceName + ' ' + QByteArray::number(font->ObjectNumber) + " 0 R ";
    s += ">>" + Eol;
    if (!pageImages.empty()) {
        s += "/XObject << ";
        for (const auto& [index, number] : pageImages)
            s += "/Im" + QByteArray::number(index) + ' ' + QByteArray::number(number) + " 0 R ";
        s += ">>" + Eol;
    }
    s += "/ProcSet [/PDF /Text /ImageC ]" + Eol + ">>" + Eol + "/Contents " + QByteArray::number(contentNumber) + " 0 R" +
         Eol + ">>" + Eol + "endobj" + Eol;
    beginObject(pageNumber);
    write(s);
    // pageObjects keeps the page numbers in writing order; links and outline items address a page
    // by its position here.
    pageObjects.push_back(pageNumber);
    flush();
}

void TfrxPDFExport::Writer::writePageTree()
{
    QByteArray kids;
    for (int number : pageObjects)
        kids += QByteArray::number(number) + " 0 R ";
    // Written last, into the slot writeHeader reserved; Kids and Count follow the order and number
    // of writePage calls.
    beginObject(1);
    write("<<" + Eol + "/Type /Pages" + Eol + "/Kids [" + kids + "]" + Eol + "/Count " +
          QByteArray::number(int(pageObjects.size())) + Eol + ">>" + Eol + "endobj" + Eol);
}

int TfrxPDFExport::Writer::writeInfo()
{
    // Reserved before the strings are built, since a protected file encrypts each of them with
    // this object's number.
    const int info = reserve();
    // When SOURCE_DATE_EPOCH parses as an integer, both dates come from it in UTC with a trailing
    // Z, so repeated exports match byte for byte; otherwise the local clock is used and no zone is
    // written. E.g. 0 gives D:19700101000000Z.
    const QByteArray epoch = qgetenv("SOURCE_DATE_EPOCH");
    bool epochOk = false;
    const qint64 seconds = epoch.toLongLong(&epochOk);
    const QString date = epochOk ? QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(QStringLiteral("yyyyMMddHHmmss")) +
                                       QStringLiteral("Z")
                                 : QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    auto dateString = [&](const QString& text) -> QByteArray {
        if (protectedDoc)
            return security.EncryptString(info, text);
        return '(' + text.toLatin1() + ')';
    };
    beginObject(info);
    write("<<" + Eol + "/Title " + textString(info, f.Title) + Eol + "/Author " + textString(info, f.Author) + Eol +
          "/Subject " + textString(info, f.Subject) + Eol + "/Keywords " + textString(info, f.Keywords) + Eol +
          "/Creator " + textString(info, f.Creator) + Eol + "/Producer " + textString(info, f.Producer) + Eol +
          "/CreationDate " + dateString(QStringLiteral("D:") + date) + Eol + "/ModDate " +
          dateString(QStringLiteral("D:") + date) + Eol + ">>" + Eol + "endobj" + Eol);
    return info;
}

void TfrxPDFExport::Writer::writeLinks()
{
    for (const Annot& annot : annots) {
        QByteArray s = "<<" + Eol + "/Type /Annot" + Eol + "/Subtype /Link" + Eol + "/Rect [" + annot.Rect + "]" + Eol;
        if (!annot.Target.isEmpty()) {
            QByteArray target = annot.Target;
            // Strings of a protected file are encrypted like every other string.
            if (protectedDoc) {
                // The stored target is a finished string, so it is first turned back into plain
                // bytes: a literal loses its parentheses and doubled backslashes, and a hex one is
                // decoded from its digits. The encrypted bytes then go out as an escaped literal.
                const QByteArray plain = target.startsWith('(') ? target.mid(1, target.size() - 2).replace("\\\\", "\\")
                                                                : QByteArray::fromHex(target.mid(1, target.size() - 2));
                target = '(' + TfrxPDFSecurity::Escape(security.Encrypt(annot.ObjectNumber, plain)) + ')';
            }
            s += "/BS << /W 0 >>" + Eol + "/A <<" + Eol + "/URI " + target + Eol + "/Type /Action" + Eol + "/S /URI" +
                 Eol + ">>" + Eol;
        } else {
            s += "/Border [16 16 0]" + Eol;
            // A link to a page that was not exported leads nowhere rather than to a wrong page.
            const int target = exportedPosition(annot.TargetPage);
            // No /Dest is written when the link found no anchor or page, or when its page is not
            // among those exported. The y is the target page's top less the anchor's top times
            // 0.75, rounded half to even: a top of 842 and an anchor at 100 give 767.
            if (annot.HasTarget && target >= 0) {
                // Measured on the target page, whose size and margins may
                // differ from those of the page the link is on.
                s += "/Dest [" + QByteArray::number(pageObjects[size_t(target)]) + " 0 R /XYZ null " +
                     QByteArray::number(RoundHalfEvenToInt(pageTops[size_t(target)] - annot.TargetY * 0.75)) + " null]" +
                     Eol;
            }
        }
        // The object takes the number addLink reserved, which a page has already listed in
        // /Annots.
        beginObject(annot.ObjectNumber);
        write(s + ">>" + Eol + "endobj" + Eol);
    }
}

int TfrxPDFExport::Writer::writeCatalog(int outlineRoot)
{
    const int catalog = reserve();
    QByteArray c = "<<" + Eol + "/Type /Catalog" + Eol + "/Pages 1 0 R" + Eol + "/PageMode " +
                   (f.Outline ? "/UseOutlines" : "/UseNone") + Eol;
    // outlineRoot is 0 when there is no outline, and then no /Outlines entry is written.
    if (outlineRoot)
        c += "/Outlines " + QByteArray::number(outlineRoot) + " 0 R" + Eol;
    c += "/ViewerPreferences <<" + Eol;
    if (!f.Title.isEmpty())
        c += "/DisplayDocTitle true" + Eol;
    if (f.HideToolbar)
        c += "/HideToolbar true" + Eol;
    if (f.HideMenubar)
        c += "/HideMenubar true" + Eol;
    if (f.HideWindowUI)
        c += "/HideWindowUI true" + Eol;
    if (f.FitWindow)
        c += "/FitWindow true" + Eol;
    if (f.CenterWindow)
        c += "/CenterWindow true" + Eol;
    // /PrintScaling /None is only written when scaling is off; otherwise the reader's default
    // stands.
    if (!f.PrintScaling)
        c += "/PrintScaling /None" + Eol;
    beginObject(catalog);
    write(c + ">>" + Eol + ">>" + Eol + "endobj" + Eol);
    return catalog;
}

void TfrxPDFExport::Writer::writeTrailer(int catalog, int info)
{
    const qint64 xrefAt = written;
    // Entry 0 heads the free list; each object then gets a 20-byte line with its offset padded to
    // ten digits, so offset 15 gives "0000000015 00000 n". /Size counts entry 0, so it is one more
    // than the objects reserved.
    QByteArray x = "xref" + Eol + "0 " + QByteArray::number(int(xref.size()) + 1) + Eol + "0000000000 65535 f" + Eol;
    for (qint64 offset : xref)
        x += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n" + Eol;
    x += "trailer" + Eol + "<<" + Eol + "/Size " + QByteArray::number(int(xref.size()) + 1) + Eol + "/Root " +
         QByteArray::number(catalog) + " 0 R" + Eol + "/Info " + QByteArray::number(info) + " 0 R" + Eol + "/ID [<" +
         id + "><" + id + ">]" + Eol;
    if (protectedDoc)
        x += security.Dictionary();
    x += ">>" + Eol + "startxref" + Eol + QByteArray::number(xrefAt) + Eol + "%%EOF" + Eol;
    write(x);
}

void TfrxPDFExport::Writer::addLink(TfrxView& view, double x1, double y1, double x2, double y2)
{
    Annot annot;
    // Reserved now so the page being drawn can list it in /Annots; the object itself is written
    // later by writeLinks.
    annot.ObjectNumber = reserve();
    annot.Rect = num(x1) + ' ' + num(y2) + ' ' + num(x2) + ' ' + num(y1);
    const QString& url = view.URL;
    TfrxCustomPreviewPages* pages = f.Report ? f.Report->PreviewPages() : nullptr;
    // #name jumps to a named anchor, @n to page n counted from 1, and anything else is an external
    // URI; an anchor that is not found leaves HasTarget false and the link without a destination.
    if (url.startsWith(QLatin1Char('#'))) {
        const QString name = url.mid(1);
        auto* store = dynamic_cast<TfrxPreviewPages*>(pages);
        if (store) {
            TfrxXMLItem& root = store->XMLDocument().Root();
            const int at = root.Find("anchors");
            if (at >= 0) {
                TfrxXMLItem& anchors = root.Items(at);
                // The latest anchor of the name wins, as for the preview's jumps.
                for (int i = anchors.Count() - 1; i >= 0; --i) {
                    TfrxXMLItem& item = anchors.Items(i);
                    if (QString::fromUtf8(item.Prop("text")).compare(name, Qt::CaseInsensitive) != 0)
                        continue;
                    annot.TargetPage = item.Prop("page").toInt();
                    annot.TargetY = item.Prop("top").toInt();
                    annot.HasTarget = true;
                    break;
                }
            }
        }
    } else if (url.startsWith(QLatin1Char('@'))) {
        bool ok = false;
        const int page = url.mid(1).toInt(&ok);
        if (ok) {
            // "@3" targets page index 2 at its top; text after @ that is not a number leaves no
            // destination.
            annot.TargetPage = page - 1;
            annot.TargetY = 0;
            annot.HasTarget = true;
        }
    } else {
        annot.Target = uriString(url);
    }
    // annotRefs collects the references that writePage lists under /Annots.
    annotRefs += QByteArray::number(annot.ObjectNumber) + " 0 R" + Eol;
    annots.push_back(std::move(annot));
}

void TfrxPDFExport::Writer::readOutline(TfrxCustomOutline& source, std::vector<OutlineNode>& into)
{
    // LevelDown enters item i's children and LevelUp leaves them; the two stay paired around the
    // recursion, so the source is back at this level for the next item.
    const int count = source.Count();
    for (int i = 0; i < count; ++i) {
        OutlineNode node;
        source.GetItem(i, node.Title, node.Page, node.Top);
        source.LevelDown(i);
        readOutline(source, node.Children);
        source.LevelUp();
        // An item whose page was not exported has nowhere to go; its children
        // that were exported move up in its place.
        if (exportedPosition(node.Page) >= 0) {
            into.push_back(std::move(node));
        } else {
            for (OutlineNode& child : node.Children)
                into.push_back(std::move(child));
        }
    }
}

int TfrxPDFExport::Writer::writeOutline()
{
    if (outline.empty())
        return 0;
    // Reserved before any node, so the root's number is lower than all of theirs.
    const int root = reserve();
    // Numbers first, depth first, so that every node knows its neighbours.
    struct Numbered {
        const OutlineNode* node;
        int number;
        int parent;
        int prev = 0, next = 0, first = 0, last = 0, count = 0;
    };
    std::vector<Numbered> all;
    std::function<std::vector<size_t>(const std::vector<OutlineNode>&, int)> number =
        [&](const std::vector<OutlineNode>& nodes, int parent) {
            std::vector<size_t> indexes;
            for (const OutlineNode& node : nodes) {
                // Each node is numbered before its children, in depth-first pre-order: for A with
                // children A1 and A2, then B, they take root+1, root+2, root+3 and root+4.
                all.push_back({&node, reserve(), parent});
                const size_t index = all.size() - 1;
                indexes.push_back(index);
                // First, Last and Count are set only once the children are numbered; Count holds
                // direct children only.
                const std::vector<size_t> children = number(node.Children, all[index].number);
                if (!children.empty()) {
                    all[index].first = all[children.front()].number;
                    all[index].last = all[children.back()].number;
                    all[index].count = int(children.size());
                }
            }
            // Siblings are linked once the whole level exists; the first keeps Prev 0 and the last
            // keeps Next 0, and both are then left out.
            for (size_t i = 0; i < indexes.size(); ++i) {
                if (i > 0)
                    all[indexes[i]].prev = all[indexes[i - 1]].number;
                if (i + 1 < indexes.size())
                    all[indexes[i]].next = all[indexes[i + 1]].number;
            }
            return indexes;
        };
    const std::vector<size_t> top = number(outline, root);
    beginObject(root);
    write("<<" + Eol + "/Type /Outlines" + Eol + "/Count " + QByteArray::number(int(top.size())) + Eol + "/First " +
          QByteArray::number(all[top.front()].number) + " 0 R" + Eol + "/Last " +
          QByteArray::number(all[top.back()].number) + " 0 R" + Eol + ">>" + Eol + "endobj" + Eol);
    auto ref = [](int n) { return QByteArray::number(n) + " 0 R"; };
    for (const Numbered& item : all) {
        // readOutline keeps only nodes whose page was exported, so for its nodes position is a
        // valid index into pageObjects and pageHeights.
        const int position = exportedPosition(item.node->Page);
        QByteArray s = "<<" + Eol + "/Title " + textString(item.number, item.node->Title) + Eol + "/Parent " +
                       ref(item.parent) + Eol;
        if (item.prev)
            s += "/Prev " + ref(item.prev) + Eol;
        if (item.next)
            s += "/Next " + ref(item.next) + Eol;
        if (item.first)
            s += "/First " + ref(item.first) + Eol + "/Last " + ref(item.last) + Eol + "/Count " +
                 QByteArray::number(item.count) + Eol;
        // /XYZ takes 0 for left and zoom, which leaves the reader's zoom as it is; the y is the
        // page height less the item's top times 0.75, rounded half to even, so 842 and 200 give
        // 692.
        s += "/Dest [" + ref(pageObjects[size_t(position)]) + " /XYZ 0 " +
             QByteArray::number(RoundHalfEvenToInt(pageHeights[size_t(position)] - item.node->Top * 0.75)) + " 0]" +
             Eol + ">>" + Eol + "endobj" + Eol;
        beginObject(item.number);
        write(s);
    }
    return root;
}

void TfrxPDFExport::Writer::writeFonts()
{
    for (const auto& fontPtr : fonts) {
        TfrxPDFFont& font = *fontPtr;
        // Fonts that writePage has not numbered get their number here.
        if (!font.ObjectNumber)
            font.ObjectNumber = reserve();
        // A substituted font is embedded even when embedding is off.
        const bool embedded = embed || font.Substituted();
        // TrueType outlines make a CIDFontType2 font with a FontFile2, CFF
        // ones a CIDFontType0 font with the bare CFF program as FontFile3.
        const bool cff = font.HasCffOutlines();
        int fileNumber = 0;
        QByteArray name = font.PdfName();
        if (embedded) {
            bool subset = false;
            // FontFile reports through subset whether the program it returned is cut down; only
            // then does the name carry the six-letter tag.
            const QByteArray file = font.FontFile(subset);
            if (subset)
                name = font.PdfName(subsetTag(font));
            fileNumber = reserve();
            // The CFF program is marked with its subtype; the TrueType one gets /Length1 instead.
            if (cff)
                writeStream(fileNumber, file, "/Subtype /CIDFontType0C ", false, f.Compressed);
            else
                writeStream(fileNumber, file, QByteArray(), true, f.Compressed);
        }
        const TfrxPDFFont::FontMetrics& m = font.Metrics();
        const int descriptor = reserve();
        beginObject(descriptor);
        // StemV comes from the weight as (weight / 65)² rounded half to even, plus 50: weight 400
        // gives 37.87, rounded to 38, so 88. MissingWidth repeats the average width.
        QByteArray d = "<<" + Eol + "/Type /FontDescriptor" + Eol + "/FontName /" + name + Eol + "/FontFamily /" + name +
                       Eol + "/Flags 32" + Eol + "/FontBBox [" + QByteArray::number(m.BoxLeft) + ' ' +
                       QByteArray::number(m.BoxBottom) + ' ' + QByteArray::number(m.BoxRight) + ' ' +
                       QByteArray::number(m.BoxTop) + " ]" + Eol + "/ItalicAngle " + QByteArray::number(m.ItalicAngle) +
                       Eol + "/Ascent " + QByteArray::number(m.Ascent) + Eol + "/Descent " +
                       QByteArray::number(m.Descent) + Eol + "/Leading " + QByteArray::number(m.Leading) + Eol +
                       "/CapHeight " + QByteArray::number(m.CapHeight) + Eol + "/StemV " +
                       QByteArray::number(RoundHalfEvenToInt(std::pow(m.Weight / 65.0, 2)) + 50) + Eol + "/AvgWidth " +
                       QByteArray::number(m.AvgWidth) + Eol + "/MxWidth " + QByteArray::number(m.MaxWidth) + Eol +
                       "/MissingWidth " + QByteArray::number(m.AvgWidth) + Eol;
        if (embedded)
            d += (cff ? "/FontFile3 " : "/FontFile2 ") + QByteArray::number(fileNumber) + " 0 R" + Eol;
        write(d + ">>" + Eol + "endobj" + Eol);

        // The character map: a ligature glyph maps to every character it joins.
        QByteArray cmapName = name;
        cmapName.replace(',', '+');
        QByteArray cmap = "/CIDInit /ProcSet findresource begin" + Eol + "12 dict begin" + Eol + "begincmap" + Eol +
                          "/CIDSystemInfo" + Eol + "<< /Registry (Adobe)" + Eol + "/Ordering (UCS)" + Eol +
                          "/Supplement 0" + Eol + ">> def" + Eol + "/CMapName /" + cmapName + " def" + Eol +
                          "/CMapType 2 def" + Eol + "1 begincodespacerange" + Eol + "<0000> <FFFF>" + Eol +
                          "endcodespacerange" + Eol;
        std::vector<quint32> mapped;
        // Only glyphs with a text get an entry; the others have nothing to map to.
        for (quint32 glyph : font.UsedGlyphs()) {
            if (!font.TextOf(glyph).isEmpty())
                mapped.push_back(glyph);
        }
        // A block holds at most 100 entries.
        for (size_t start = 0; start < mapped.size(); start += 100) {
            // 250 mapped glyphs make blocks of 100, 100 and 50; no block is written when none are
            // mapped.
            const size_t end = std::min(mapped.size(), start + 100);
            cmap += QByteArray::number(int(end - start)) + " beginbfchar" + Eol;
            // Each entry maps a glyph's four hex digits to its text in UTF-16 hex, so a ligature
            // of f and i maps to <00660069>.
            for (size_t i = start; i < end; ++i)
                cmap += '<' + hex4(mapped[i]) + "> <" + utf16Hex(font.TextOf(mapped[i])) + '>' + Eol;
            cmap += "endbfchar" + Eol;
        }
        cmap += "endcmap" + Eol + "CMapName currentdict /CMap defineresource pop" + Eol + "end" + Eol + "end" + Eol;
        const int toUnicode = reserve();
        // The map's stream is written with /Length1 as well, and is compressed when the export is.
        writeStream(toUnicode, cmap, QByteArray(), true, f.Compressed);

        const int systemInfo = reserve();
        beginObject(systemInfo);
        // Every string of a protected file is encrypted, these two as well:
        // a reader decrypts them whatever they say.
        auto literal = [&](const QByteArray& text) -> QByteArray {
            if (protectedDoc)
                return '(' + TfrxPDFSecurity::Escape(security.Encrypt(systemInfo, text)) + ')';
            return '(' + text + ')';
        };
        write("<<" + Eol + "/Registry " + literal("Adobe") + " /Ordering " + literal("Identity") + " /Supplement 0" +
              Eol + ">>" + Eol + "endobj" + Eol);

        const int descendant = reserve();
        beginObject(descendant);
        QByteArray widths = "/W [ ";
        // Each used glyph gets its own one-element width list: glyph 36 of width 722 gives 36
        // [722].
        for (quint32 glyph : font.UsedGlyphs())
            widths += QByteArray::number(glyph) + " [" + QByteArray::number(font.AdvanceOf(glyph)) + "] ";
        // A CFF program that is not CID-keyed takes the CIDs as glyph numbers
        // itself; only a TrueType font is given the map.
        write("<<" + Eol + "/Type /Font" + Eol + (cff ? "/Subtype /CIDFontType0" : "/Subtype /CIDFontType2") + Eol +
              "/BaseFont /" + name + Eol + "/CIDSystemInfo " + QByteArray::number(systemInfo) + " 0 R" + Eol +
              "/FontDescriptor " + QByteArray::number(descriptor) + " 0 R" + Eol +
              (cff ? QByteArray() : "/CIDToGIDMap /Identity" + Eol) + widths + "]" + Eol + ">>" + Eol + "endobj" + Eol);

        // The Type0 font takes the number already given out in the pages' resources; with
        // Identity-H each two-byte code in the content is a CID.
        beginObject(font.ObjectNumber);
        write("<<" + Eol + "/Type /Font" + Eol + "/Subtype /Type0" + Eol + "/BaseFont /" + name + Eol +
              "/Encoding /Identity-H" + Eol + "/DescendantFonts [" + QByteArray::number(descendant) + " 0 R]" + Eol +
              "/ToUnicode " + QByteArray::number(toUnicode) + " 0 R" + Eol + ">>" + Eol + "endobj" + Eol);
    }
}
