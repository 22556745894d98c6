#include "export/pdf/pdf_export.h"

#include "core/color.h"
#include "core/exception.h"
#include "core/rounding.h"
#include "engine/preview_pages.h"
#include "export/pdf/pdf_deflate.h"
#include "export/pdf/pdf_font.h"
#include "export/pdf/pdf_text_canvas.h"
#include "platform/font_service.h"
#include "platform/painter_canvas.h"
#include "report/check_box_view.h"
#include "report/custom_outline.h"
#include "report/custom_preview_pages.h"
#include "report/line_view.h"
#include "report/memo_view.h"
#include "report/report.h"
#include "report/report_page.h"
#include "report/shape_view.h"
#include "resources/resources.h"
#include "core/xml/xml_document.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QUuid>


#include <charconv>
#include <cstring>
#include <initializer_list>
#include <functional>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>
#include <string>

namespace {

// Text positions are taken from the layout drawn at 600 dots per inch.
constexpr double TextScale = 600.0 / 96.0;
constexpr int TextDpi = 600;
// Slant of a face drawn italic without an italic file, as the preview slants it.
constexpr double SyntheticSlant = 0.2;

const QByteArray Eol = "\r\n";

// Writers for the hot paths: a page of a long report holds thousands of
// numbers, and building each through temporaries costs more than the rest
// of the export. They write into a buffer of at least NumberRoom bytes and
// return its new end; every operator goes to the content in one append.
constexpr int NumberRoom = 64;

char* putNum(char* out, double value)
{
    // Page coordinates are far from the limits of a double, so hundredths
    // counted in an integer come out as the exact conversion would write
    // them, unless the value sits so close to a rounding tie that the
    // product's own rounding could tip it: those few take the exact way.
    // Below 2^31 hundredths the whole part and the fraction are exact.
    const double hundredths = value * 100;
    const double size = std::abs(hundredths);
    if (size < 2147483648.0) {
        const long long cut = static_cast<long long>(size);
        const double fraction = size - double(cut);
        if (std::abs(fraction - 0.5) > 1e-4) {
            unsigned long long magnitude = static_cast<unsigned long long>(cut) + (fraction > 0.5 ? 1 : 0);
            const bool negative = hundredths < 0 && magnitude != 0;
            char buffer[32];
            char* end = buffer + sizeof buffer;
            char* p = end;
            *--p = char('0' + magnitude % 10);
            magnitude /= 10;
            *--p = char('0' + magnitude % 10);
            magnitude /= 10;
            *--p = '.';
            do {
                *--p = char('0' + magnitude % 10);
                magnitude /= 10;
            } while (magnitude);
            if (negative)
                *--p = '-';
            std::memcpy(out, p, size_t(end - p));
            return out + (end - p);
        }
    }
    const auto result = std::to_chars(out, out + NumberRoom, value, std::chars_format::fixed, 2);
    if (result.ptr - out == 5 && std::memcmp(out, "-0.00", 5) == 0) {
        std::memcpy(out, "0.00", 4);
        return out + 4;
    }
    return result.ptr;
}

char* putHex4(char* out, unsigned value)
{
    static const char digits[] = "0123456789ABCDEF";
    out[0] = digits[(value >> 12) & 15];
    out[1] = digits[(value >> 8) & 15];
    out[2] = digits[(value >> 4) & 15];
    out[3] = digits[value & 15];
    return out + 4;
}

// A page's content stream while it is drawn: appends of a few bytes at a
// time, which a standard string makes inline.
class PdfContent {
public:
    PdfContent& operator+=(const QByteArray& bytes)
    {
        text_.append(bytes.constData(), size_t(bytes.size()));
        return *this;
    }
    PdfContent& operator+=(const char* bytes)
    {
        text_.append(bytes);
        return *this;
    }
    PdfContent& operator+=(char c)
    {
        text_.push_back(c);
        return *this;
    }
    void append(const char* bytes, qsizetype size) { text_.append(bytes, size_t(size)); }
    void append(const char* bytes) { text_.append(bytes); }
    void clear() { text_.clear(); }
    QByteArray bytes() const { return QByteArray(text_.data(), qsizetype(text_.size())); }

private:
    std::string text_;
};

template <typename Out>
void appendNum(Out& out, double value)
{
    char buffer[NumberRoom];
    out.append(buffer, putNum(buffer, value) - buffer);
}

// Numbers separated by spaces, then the operator and the line end.
template <typename Out>
void appendOp(Out& out, std::initializer_list<double> numbers, const char* op)
{
    char buffer[8 * (NumberRoom + 1) + 32];
    char* p = buffer;
    // No operator takes more than six numbers; more are written in parts.
    for (double value : numbers) {
        if (p - buffer > 6 * (NumberRoom + 1)) {
            out.append(buffer, p - buffer);
            p = buffer;
        }
        p = putNum(p, value);
        *p++ = ' ';
    }
    const size_t length = std::strlen(op);
    if (length + 2 > sizeof buffer - size_t(p - buffer)) {
        out.append(buffer, p - buffer);
        out.append(op);
        out.append("\r\n", 2);
        return;
    }
    std::memcpy(p, op, length);
    p += length;
    *p++ = '\r';
    *p++ = '\n';
    out.append(buffer, p - buffer);
}

// Two decimals, "." as separator, whatever the locale.
QByteArray num(double value)
{
    QByteArray text;
    appendNum(text, value);
    return text;
}

void appendHex4(QByteArray& out, unsigned value)
{
    char text[4];
    out.append(text, putHex4(text, value) - text);
}

// A glyph string is built in a standard string, whose appends are inline.
void appendNum(std::string& out, double value)
{
    char buffer[NumberRoom];
    out.append(buffer, size_t(putNum(buffer, value) - buffer));
}

void appendHex4(std::string& out, unsigned value)
{
    char text[4];
    out.append(text, size_t(putHex4(text, value) - text));
}

QByteArray colorText(TColor color)
{
    const TColor rgb = ColorToRGB(color);
    if (rgb == 0)
        return "0 0 0";
    if (rgb == 0xFFFFFF)
        return "1 1 1";
    return num(RedOf(rgb) / 255.0) + ' ' + num(GreenOf(rgb) / 255.0) + ' ' + num(BlueOf(rgb) / 255.0);
}

// The page colour keeps its own rounding: a component c becomes c × 100 div 256 hundredths.
QByteArray pageColorText(TColor color)
{
    const TColor rgb = ColorToRGB(color);
    auto component = [](int c) -> QByteArray {
        if (c == 0)
            return "0";
        if (c == 255)
            return "1";
        return "0." + QByteArray::number(c * 100 / 256).rightJustified(2, '0');
    };
    return component(RedOf(rgb)) + ' ' + component(GreenOf(rgb)) + ' ' + component(BlueOf(rgb));
}

QByteArray dashPattern(TfrxFrameStyle style, double width)
{
    static const QByteArray solid("[] 0 d");
    if (style != fsDash && style != fsDot && style != fsDashDot && style != fsDashDotDot)
        return solid;
    const QByteArray d = num(6 * width) + ' ';
    const QByteArray t = num(2 * width) + ' ';
    switch (style) {
    case fsDash: return "[" + d + "] 0 d";
    case fsDot: return "[" + t + d + "] 0 d";
    case fsDashDot: return "[" + d + d + t + d + "] 0 d";
    case fsDashDotDot: return "[" + d + d + t + d + t + d + "] 0 d";
    default: return "[] 0 d";
    }
}

QByteArray hex4(unsigned value)
{
    QByteArray text;
    appendHex4(text, value);
    return text;
}

QByteArray utf16Hex(const QString& text)
{
    QByteArray result;
    result.reserve(text.size() * 4);
    for (QChar c : text)
        appendHex4(result, c.unicode());
    return result;
}

// The six-letter tag that marks a font file cut down to some glyphs, derived
// from the glyphs so that the same text gives the same file.
QByteArray subsetTag(const TfrxPDFFont& font)
{
    QByteArray seed = font.PdfName();
    for (quint32 glyph : font.UsedGlyphs())
        seed += hex4(glyph);
    const QByteArray digest = Md5(seed);
    QByteArray tag;
    for (int i = 0; i < 6; ++i)
        tag += char('A' + uchar(digest[i]) % 26);
    return tag;
}

// A literal string of printable ASCII with balanced parentheses, else UTF-16 in hexadecimal.
QByteArray uriString(const QString& url)
{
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
        text.replace("\\", "\\\\");
        return '(' + text + ')';
    }
    return '<' + utf16Hex(url) + '>';
}

// Report objects are drawn into PDF documents one at a time across the
// whole process. Nothing of a writer is shared between exports; what the
// drawing of an object reaches of the process (the text layout object, the
// font faces) has a lock of its own, so this one only makes an export on
// another thread wait its turn object by object.
std::mutex& pdfLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

struct TfrxPDFExport::Writer {
    struct Annot {
        int ObjectNumber = 0;
        QByteArray Rect;
        QByteArray Target;      // a URI string, empty for page links
        int TargetPage = -1;    // prepared page index
        int TargetY = 0;
        bool HasTarget = false; // a page link whose page was found
    };
    struct OutlineNode {
        QString Title;
        int Page = -1;
        int Top = 0;
        std::vector<OutlineNode> Children;
    };

    TfrxPDFExport& f;
    QIODevice* out = nullptr;
    qint64 written = 0;
    QByteArray pending;
    std::vector<qint64> xref;
    bool protectedDoc = false;
    bool embed = false;
    TfrxPDFSecurity security;
    QByteArray id;
    std::vector<int> pageObjects;
    std::map<int, int> exportedPages; // prepared page index -> position among the written pages
    std::vector<double> pageHeights;
    std::vector<std::unique_ptr<TfrxPDFFont>> fonts;
    std::vector<Annot> annots;
    std::vector<OutlineNode> outline;
    PdfContent content;
    QByteArray annotRefs;
    std::vector<std::pair<int, int>> pageImages; // image index, object number
    std::map<QByteArray, std::pair<int, int>> imageCache;
    int imageCount = 0;
    double pageWidth = 0, pageHeight = 0, offsetX = 0, offsetY = 0;
    int pageIndex = 0;
    TColor lastColor = clNone;
    QByteArray lastColorText;

    // The graphics state the content stream has set so far, so that
    // consecutive objects of one look repeat none of it: a long table sets
    // its frame colour, line width and font once per page. Unknown values
    // never match; "q" keeps a copy that "Q" brings back.
    struct State {
        bool strokeKnown = false, fillKnown = false;
        TColor stroke = clNone, fill = clNone;
        double width = -1;
        QByteArray dash;
        const TfrxPDFFont* font = nullptr;
        double fontSize = -1;
    };
    State state, savedState;
    TfrxPDFTextCanvas textCanvas{TextDpi};
    std::vector<qint64> penScratch;
    std::string glyphScratch;
    const FontFace* lastFace = nullptr;
    QString lastFaceName;
    TFontStyles lastFaceStyle = 0;
    int lastFaceCharset = 0;

    explicit Writer(TfrxPDFExport& filter) : f(filter) {}
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void push()
    {
        content += "q\r\n";
        savedState = state;
    }
    void pop()
    {
        content += "Q\r\n";
        state = savedState;
    }
    void setStroke(TColor color)
    {
        if (state.strokeKnown && state.stroke == color)
            return;
        content += colorOf(color);
        content += " RG\r\n";
        state.stroke = color;
        state.strokeKnown = true;
    }
    void setFill(TColor color)
    {
        if (state.fillKnown && state.fill == color)
            return;
        content += colorOf(color);
        content += " rg\r\n";
        state.fill = color;
        state.fillKnown = true;
    }
    void setWidth(double width)
    {
        if (state.width == width)
            return;
        appendOp(content, {width}, "w");
        state.width = width;
    }
    void setDash(const QByteArray& dash)
    {
        if (state.dash == dash)
            return;
        content += dash;
        content += "\r\n";
        state.dash = dash;
    }
    void setFont(const TfrxPDFFont& font, double size)
    {
        if (state.font == &font && state.fontSize == size)
            return;
        content += font.ResourceName;
        content += ' ';
        appendOp(content, {size}, "Tf");
        state.font = &font;
        state.fontSize = size;
    }
    // The page's content stream starts from the reader's defaults, which
    // are not assumed.
    void forgetState() { state = savedState = State(); }

    PdfDeflater deflater;
    PdfBackgroundDeflater pageDeflater;

    double X(double x) const { return x * 0.75 + offsetX; }
    double Y(double y) const { return pageHeight - offsetY - y * 0.75; }

    void write(const QByteArray& bytes)
    {
        pending += bytes;
        written += bytes.size();
        if (pending.size() > (1 << 16))
            flush();
    }
    void flush()
    {
        if (pending.isEmpty())
            return;
        if (out->write(pending) != pending.size())
            throw Exception(QStringLiteral("Cannot write the PDF file: %1").arg(out->errorString()));
        pending.clear();
    }
    int reserve()
    {
        xref.push_back(0);
        return int(xref.size());
    }
    void beginObject(int number)
    {
        xref[size_t(number - 1)] = written;
        write(QByteArray::number(number) + " 0 obj" + Eol);
    }
    // A stream object: deflated when asked, then encrypted with the object's key.
    void writeStream(int number, const QByteArray& raw, const QByteArray& extra, bool withLength1, bool compress)
    {
        writeStreamData(number, compress ? deflater.Deflate(raw) : raw, raw.size(), extra, withLength1, compress);
    }
    void writeStreamData(int number, QByteArray data, qsizetype rawSize, const QByteArray& extra, bool withLength1,
                         bool compressed)
    {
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
    // Writes the page content handed to the background deflater, if any.
    void writeDeflatedContent()
    {
        if (!pageDeflater.Holding())
            return;
        PdfBackgroundDeflater::Stream stream = pageDeflater.Take();
        writeStreamData(stream.Number, std::move(stream.Packed), stream.Raw.size(), QByteArray(), false, true);
    }
    QByteArray textString(int number, const QString& text) const
    {
        if (protectedDoc)
            return security.EncryptString(number, text);
        return "<FEFF" + utf16Hex(text) + '>';
    }

    TfrxPDFFont& fontFor(const CanvasFont& canvasFont)
    {
        const TFontStyles style = canvasFont.Style & (fsBold | fsItalic);
        if (lastFont && lastFont->Style() == style && lastFont->Name() == canvasFont.Name)
            return *lastFont;
        for (const auto& font : fonts) {
            if (font->Style() == style && font->Name().compare(canvasFont.Name, Qt::CaseInsensitive) == 0) {
                lastFont = font.get();
                return *font;
            }
        }
        fonts.push_back(std::make_unique<TfrxPDFFont>(canvasFont.Name, style, canvasFont.Charset));
        fonts.back()->ResourceName = "/F" + QByteArray::number(int(fonts.size()) - 1);
        lastFont = fonts.back().get();
        return *fonts.back();
    }
    TfrxPDFFont* lastFont = nullptr;

    // The colour text of the last colour asked for: frames and texts repeat it.
    const QByteArray& colorOf(TColor color)
    {
        if (color != lastColor) {
            lastColor = color;
            lastColorText = colorText(color);
        }
        return lastColorText;
    }

    void frameRule(const TfrxFrame& frame, double x1, double y1, double x2, double y2)
    {
        if (frame.Typ == 0 || frame.Color() == clNone)
            return;
        PdfContent& s = content;
        const TfrxFrameLine& top = frame.TopLine();
        // A cell framed all round in one line is one rectangle: a quarter of
        // the operators, and the corners join instead of butting.
        if ((frame.Typ & 15) == 15) {
            bool same = true;
            for (const TfrxFrameLine* line : {&frame.RightLine(), &frame.BottomLine(), &frame.LeftLine()})
                same = same && line->Color == top.Color && line->Width == top.Width && line->Style == top.Style;
            const QByteArray dash = dashPattern(top.Style, top.Width);
            if (same && dash == "[] 0 d") {
                setStroke(top.Color);
                setDash(dash);
                setWidth(top.Width * 0.75);
                appendOp(s, {x1, y2, x2 - x1, y1 - y2}, "re");
                s += "S\r\n";
                return;
            }
        }
        auto side = [&](const TfrxFrameLine& line, double ax, double ay, double bx, double by) {
            setStroke(line.Color);
            setDash(dashPattern(line.Style, line.Width));
            setWidth(line.Width * 0.75);
            appendOp(s, {ax, ay}, "m");
            appendOp(s, {bx, by}, "l");
            s += "S\r\n";
        };
        if (frame.Typ & ftTop)
            side(top, x1, y1, x2, y1);
        if (frame.Typ & ftRight)
            side(frame.RightLine(), x2, y1, x2, y2);
        if (frame.Typ & ftBottom)
            side(frame.BottomLine(), x1, y2, x2, y2);
        if (frame.Typ & ftLeft)
            side(frame.LeftLine(), x1, y1, x1, y2);
    }

    void addLink(TfrxView& view, double x1, double y1, double x2, double y2);
    void drawLine(TfrxCustomLineView& line, double x1, double y1, double x2, double y2);
    void drawShape(TfrxShapeView& shape, double x1, double y1, double x2, double y2);
    void drawCheckBox(TfrxCheckBoxView& box, double x1, double y1, double x2, double y2);
    void drawPicture(TfrxView& view, double x1, double y1, double x2, double y2);
    // The memo's absolute place comes from the caller, which needed it first.
    void drawText(TfrxCustomMemoView& memo, double left, double top);
    // The font resource, face and size of a run; false when the run draws nothing.
    struct RunFont {
        TfrxPDFFont* font = nullptr;
        const FontFace* face = nullptr;
        int ppem = 0;
        double size = 0;
    };
    bool runFont(const TfrxPDFTextCanvas::Run& run, RunFont& result);
    void writeRun(const TfrxPDFTextCanvas::Run& run);
    void readOutline(TfrxCustomOutline& source, std::vector<OutlineNode>& into);
    int writeOutline();
    void writeFonts();
};

void TfrxPDFExport::Writer::addLink(TfrxView& view, double x1, double y1, double x2, double y2)
{
    Annot annot;
    annot.ObjectNumber = reserve();
    annot.Rect = num(x1) + ' ' + num(y2) + ' ' + num(x2) + ' ' + num(y1);
    const QString& url = view.URL;
    TfrxCustomPreviewPages* pages = f.Report ? f.Report->PreviewPages() : nullptr;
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
            annot.TargetPage = page - 1;
            annot.TargetY = 0;
            annot.HasTarget = true;
        }
    } else {
        annot.Target = uriString(url);
    }
    annotRefs += QByteArray::number(annot.ObjectNumber) + " 0 R" + Eol;
    annots.push_back(std::move(annot));
}

void TfrxPDFExport::Writer::drawLine(TfrxCustomLineView& line, double x1, double y1, double x2, double y2)
{
    const TfrxFrame& frame = line.Frame();
    const QByteArray color = colorText(frame.Color());
    PdfContent& s = content;
    s += "q" + Eol + dashPattern(frame.Style(), frame.Width()) + Eol + color + " RG" + Eol + num(frame.Width() * 0.75) +
         " w" + Eol + num(x1) + ' ' + num(y1) + " m" + Eol + num(x2) + ' ' + num(y2) + " l" + Eol + "S" + Eol;
    auto arrow = [&](double tipX, double tipY, double fromX, double fromY) {
        const double length = line.ArrowLength * 0.75;
        const double width = line.ArrowWidth * 0.75;
        const double dx = tipX - fromX, dy = tipY - fromY;
        const double d = std::hypot(dx, dy);
        if (d <= 0)
            return;
        const double ux = dx / d, uy = dy / d;
        const double bx = tipX - ux * length, by = tipY - uy * length;
        const double px = -uy * width, py = ux * width;
        s += "[] 0 d" + Eol + num(bx + px) + ' ' + num(by + py) + " m" + Eol + num(tipX) + ' ' + num(tipY) + " l" + Eol +
             num(bx - px) + ' ' + num(by - py) + " l" + Eol;
        if (line.ArrowSolid)
            s += "1 j" + Eol + color + " rg" + Eol + "b" + Eol;
        else
            s += "S" + Eol;
    };
    if (line.ArrowStart)
        arrow(x1, y1, x2, y2);
    if (line.ArrowEnd)
        arrow(x2, y2, x1, y1);
    s += "Q" + Eol;
}

void TfrxPDFExport::Writer::drawShape(TfrxShapeView& shape, double x1, double y1, double x2, double y2)
{
    const TfrxFrame& frame = shape.Frame();
    PdfContent& s = content;
    const bool filled = shape.Color != clNone;
    s += "q" + Eol + dashPattern(frame.Style(), frame.Width()) + Eol + colorText(frame.Color()) + " RG" + Eol +
         num(frame.Width() * 0.75) + " w" + Eol;
    if (filled && shape.Shape != skDiagonal1 && shape.Shape != skDiagonal2)
        s += colorText(shape.Color) + " rg" + Eol;
    auto m = [&](double x, double y) { s += num(x) + ' ' + num(y) + " m" + Eol; };
    auto l = [&](double x, double y) { s += num(x) + ' ' + num(y) + " l" + Eol; };
    auto c = [&](double ax, double ay, double bx, double by, double cx, double cy) {
        s += num(ax) + ' ' + num(ay) + ' ' + num(bx) + ' ' + num(by) + ' ' + num(cx) + ' ' + num(cy) + " c" + Eol;
    };
    const double w = x2 - x1, h = y1 - y2; // y1 is the top in PDF coordinates
    bool stroked = false;
    switch (shape.Shape) {
    case skRectangle:
        s += num(x1) + ' ' + num(y2) + ' ' + Eol + num(w) + ' ' + num(h) + " re" + Eol;
        break;
    case skRoundRectangle: {
        double r = (shape.Curve == 0 ? 7.48 : shape.Curve * 3.74);
        r = std::min({r, w / 2, h / 2});
        const double k = r / 2;
        m(x1 + r, y2);
        l(x2 - r, y2);
        c(x2 - k, y2, x2, y2 + k, x2, y2 + r);
        l(x2, y1 - r);
        c(x2, y1 - k, x2 - k, y1, x2 - r, y1);
        l(x1 + r, y1);
        c(x1 + k, y1, x1, y1 - k, x1, y1 - r);
        l(x1, y2 + r);
        c(x1, y2 + k, x1 + k, y2, x1 + r, y2);
        break;
    }
    case skEllipse: {
        const double rx = w / 2, ry = h / 2, cx = x1 + rx, cy = y2 + ry;
        const double kx = rx * 0.5522847498, ky = ry * 0.5522847498;
        m(x2, cy);
        c(x2, cy + ky, cx + kx, y1, cx, y1);
        c(cx - kx, y1, x1, cy + ky, x1, cy);
        c(x1, cy - ky, cx - kx, y2, cx, y2);
        c(cx + kx, y2, x2, cy - ky, x2, cy);
        break;
    }
    case skTriangle:
        m((x1 + x2) / 2, y1);
        l(x2, y2);
        l(x1, y2);
        l((x1 + x2) / 2, y1);
        break;
    case skDiamond:
        m((x1 + x2) / 2, y1);
        l(x2, (y1 + y2) / 2);
        l((x1 + x2) / 2, y2);
        l(x1, (y1 + y2) / 2);
        l((x1 + x2) / 2, y1);
        break;
    case skDiagonal1:
        m(x1, y2);
        l(x2, y1);
        stroked = true;
        break;
    case skDiagonal2:
        m(x1, y1);
        l(x2, y2);
        stroked = true;
        break;
    }
    s += QByteArray(stroked || !filled ? "S" : "B") + Eol + "Q" + Eol;
}

void TfrxPDFExport::Writer::drawCheckBox(TfrxCheckBoxView& box, double x1, double y1, double x2, double y2)
{
    if (!box.Checked)
        return;
    const TfrxFrame& frame = box.Frame();
    const double width = x2 - x1, height = y1 - y2;
    PdfContent& s = content;
    auto point = [&](double x, double y, const char* op) { s += num(x) + ' ' + num(y) + ' ' + op + Eol; };
    s += "q" + Eol + "[] 0 d" + Eol + colorText(frame.Color()) + " RG" + Eol + num(frame.Width() * 1.5) + " w" + Eol;
    if (box.Color != clNone)
        s += colorText(box.Color) + " rg" + Eol;
    // The mark, in PDF coordinates: y grows upwards from the box's bottom.
    point(x1 + width / 8, y1 - height / 2, "m");
    point(x1 + width / 3, y1 - (height - height / 4), "l");
    point(x1 + width - width / 4, y1 - height / 7, "l");
    if ((frame.Typ & 15) == 15) {
        point(x1, y1, "m");
        point(x2, y1, "l");
        point(x2, y2 + 3, "l");
        point(x1, y2 + 3, "l");
        point(x1, y1, "l");
    }
    s += QByteArray(box.Color == clNone ? "S" : "B") + Eol + "Q" + Eol;
}

void TfrxPDFExport::Writer::drawPicture(TfrxView& view, double x1, double y1, double x2, double y2)
{
    if (view.Width() <= 0 || view.Height() <= 0)
        return;
    auto* memo = dynamic_cast<TfrxCustomMemoView*>(&view);
    const bool hatched = view.BrushStyle >= bsHorizontal;
    const int scale = (f.PrintOptimized || memo) && !hatched ? 3 : 1;
    const int pixelsWide = scale + RoundHalfEvenToInt(scale * view.Width());
    const int pixelsHigh = scale + RoundHalfEvenToInt(scale * view.Height());
    if (qint64(pixelsWide) * pixelsHigh > 100'000'000)
        throw Exception(QStringLiteral("The object \"%1\" is too large for a picture").arg(view.Name()));
    QImage image(pixelsWide, pixelsHigh, QImage::Format_RGB888);
    image.fill(Qt::white);
    // The frame goes on as vector lines afterwards, so the picture has none.
    const TfrxFrame savedFrame = view.Frame();
    view.Frame().Typ = 0;
    view.Frame().DropShadow = false;
    try {
        QPainter painter(&image);
        PainterCanvas canvas(painter, 96 * scale, 96 * scale);
        view.Draw(canvas, scale, scale, -scale * view.AbsLeft(), -scale * view.AbsTop());
    } catch (const std::exception&) {
        // A view that fails to draw keeps what it drew.
    }
    view.Frame() = savedFrame;

    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(90);
        if (!writer.write(image))
            throw Exception(QStringLiteral("Cannot encode a picture: %1").arg(writer.errorString()));
    }
    const QByteArray digest = Md5(jpeg);
    auto cached = imageCache.find(digest);
    if (cached == imageCache.end()) {
        const int number = reserve();
        QByteArray data = protectedDoc ? security.Encrypt(number, jpeg) : jpeg;
        beginObject(number);
        write("<<" + Eol + "/Type /XObject" + Eol + "/Subtype /Image" + Eol + "/ColorSpace /DeviceRGB" + Eol +
              "/BitsPerComponent 8" + Eol + "/Filter /DCTDecode" + Eol + "/Width " + QByteArray::number(pixelsWide) +
              Eol + "/Height " + QByteArray::number(pixelsHigh) + Eol + "/Length " + QByteArray::number(data.size()) +
              Eol + ">>" + Eol + "stream" + Eol);
        write(data);
        write(Eol + "endstream" + Eol + "endobj" + Eol);
        cached = imageCache.emplace(digest, std::make_pair(imageCount++, number)).first;
        pageImages.push_back(cached->second);
    }
    content += "q" + Eol + num(x2 - x1) + " 0 0 " + num(y1 - y2) + ' ' + num(x1) + ' ' + num(y2) + " cm" + Eol + "/Im" +
               QByteArray::number(cached->second.first) + " Do" + Eol + "Q" + Eol;
    frameRule(view.Frame(), x1, y1, x2, y2);
}

bool TfrxPDFExport::Writer::runFont(const TfrxPDFTextCanvas::Run& run, RunFont& result)
{
    if (run.Font.Color == clNone || run.Text.isEmpty())
        return false;
    const CanvasFont& font = run.Font;
    // Runs of a page come in long stretches of one font.
    if (!lastFace || font.Name != lastFaceName || font.Style != lastFaceStyle || font.Charset != lastFaceCharset) {
        lastFace = &FontService::Instance().Face(font.Name, font.Style, font.Charset);
        lastFaceName = font.Name;
        lastFaceStyle = font.Style;
        lastFaceCharset = font.Charset;
    }
    result.face = lastFace;
    result.ppem = lastFace->EmPixels(font.Height);
    if (result.ppem <= 0)
        return false;
    result.font = &fontFor(font);
    result.size = result.ppem / TextScale * 0.75;
    return true;
}

void TfrxPDFExport::Writer::writeRun(const TfrxPDFTextCanvas::Run& run)
{
    RunFont rf;
    if (!runFont(run, rf))
        return;
    TfrxPDFFont& font = *rf.font;
    const FontFace& face = *rf.face;
    const int ppem = rf.ppem;
    const int baseline = face.Scaled(face.Ascent(), ppem);
    const double radians = run.Font.Escapement / 10.0 * std::numbers::pi / 180;
    const double cosT = std::cos(radians), sinT = std::sin(radians);
    // The baseline's start, turned with the text about the cell's corner.
    const double originX = (run.X + baseline * sinT) / TextScale;
    const double originY = (run.Y + baseline * cosT) / TextScale;
    const bool rtl = (run.Options & ETO_RTLREADING) != 0;

    const std::vector<TfrxPDFFont::Glyph>& glyphs = font.Shape(run.Text, rtl);
    std::vector<qint64>& pen = penScratch;
    pen.assign(run.Advances.size() + 1, 0);
    for (size_t i = 0; i < run.Advances.size(); ++i)
        pen[i + 1] = pen[i] + run.Advances[i];
    const double total = double(pen.back());
    double natural = 0;
    bool ordered = !rtl;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        natural += glyphs[i].Shaped * ppem / 1000.0;
        if (i > 0 && glyphs[i].Cluster < glyphs[i - 1].Cluster)
            ordered = false;
    }
    // Left-to-right text puts every character where the preview puts it;
    // text with right-to-left runs keeps its shaped order and advances
    // across the extent the preview gives it: where a glyph's shaped advance
    // is not its width (kerning, a mark over its base), the difference is
    // written, as a reader moves on by the width.
    const double slant = font.SyntheticItalic() ? SyntheticSlant : 0;
    PdfContent& s = content;
    setFont(font, rf.size);
    setFill(run.Font.Color);
    if (font.SyntheticBold()) {
        setStroke(run.Font.Color);
        setDash(QByteArrayLiteral("[] 0 d"));
        setWidth(rf.size / 35);
        s += "2 Tr\r\n";
    }
    s += "BT\r\n";
    if (cosT == 1 && sinT == 0 && slant == 0)
        appendOp(s, {X(originX), Y(originY)}, "Td");
    else
        appendOp(s, {cosT, sinT, slant * cosT - sinT, slant * sinT + cosT, X(originX), Y(originY)}, "Tm");
    std::string& shown = glyphScratch;
    shown.clear();
    shown += '[';
    bool adjusted = false;
    double cursor = ordered ? 0 : (rtl ? total - natural : 0);
    int lastCluster = -1;
    bool inHex = false;
    for (const TfrxPDFFont::Glyph& glyph : glyphs) {
        if (ordered && glyph.Cluster != lastCluster) {
            const double target = double(pen[size_t(std::clamp(glyph.Cluster, 0, int(pen.size()) - 1))]);
            // Within half a pixel at 600 dots per inch the glyph's own advance
            // is kept: the difference cannot be seen, and every number written
            // makes the page longer.
            if (std::abs(target - cursor) >= 0.5) {
                if (inHex)
                    shown += '>';
                inHex = false;
                shown += ' ';
                appendNum(shown, -(target - cursor) * 1000.0 / ppem);
                shown += ' ';
                cursor = target;
                adjusted = true;
            }
        }
        lastCluster = glyph.Cluster;
        if (!inHex)
            shown += '<';
        inHex = true;
        appendHex4(shown, glyph.Id);
        cursor += glyph.Advance * ppem / 1000.0;
        if (!ordered && glyph.Shaped != glyph.Advance) {
            shown += "> ";
            inHex = false;
            appendNum(shown, double(glyph.Advance - glyph.Shaped));
            shown += ' ';
            cursor += (glyph.Shaped - glyph.Advance) * ppem / 1000.0;
            adjusted = true;
        }
    }
    if (inHex)
        shown += '>';
    // A line set at its own advances needs no array of positions.
    if (adjusted) {
        shown += "] TJ\r\n";
        s.append(shown.data(), qsizetype(shown.size()));
    } else {
        shown += " Tj\r\n";
        s.append(shown.data() + 1, qsizetype(shown.size()) - 1);
    }
    s += "ET\r\n";
    if (font.SyntheticBold())
        s += "0 Tr\r\n";

    auto rule = [&](int position, int thickness) {
        const int height = std::max(1, face.Scaled(thickness, ppem));
        const double top = (-face.Scaled(position, ppem) - height / 2) / TextScale * 0.75; // below the baseline, y down
        const double h = height / TextScale * 0.75;
        s += "q" + Eol + num(cosT) + ' ' + num(sinT) + ' ' + num(-sinT) + ' ' + num(cosT) + ' ' + num(X(originX)) + ' ' +
             num(Y(originY)) + " cm" + Eol + colorOf(run.Font.Color) + " rg" + Eol + "0.00 " + num(-(top + h)) + ' ' +
             num(total / TextScale * 0.75) + ' ' + num(h) + " re" + Eol + "f" + Eol + "Q" + Eol;
    };
    if (run.Font.Style & fsUnderline)
        rule(face.UnderlinePosition(), face.UnderlineThickness());
    if (run.Font.Style & fsStrikeOut)
        rule(face.StrikeoutPosition(), face.StrikeoutSize());
}

void TfrxPDFExport::Writer::drawText(TfrxCustomMemoView& memo, double left, double top)
{
    const TfrxFrame& frame = memo.Frame();
    const double fw = frame.Width();
    double width = memo.Width(), height = memo.Height();
    const TColor fill = memo.Highlight().Active ? memo.Highlight().Color : memo.Color;
    const bool underlines = memo.Underlines && memo.Rotation() == 0;
    const TFont& underlineFont = memo.Highlight().Active ? memo.Highlight().Font() : memo.Font();
    const double underlineStep = RoundHalfEvenToInt(underlineFont.Size() * 600.0 / 72) / TextScale + memo.LineSpacing;

    // The layout first: the look of its first run is set before the
    // clipping group, where the next cell of the same look finds it.
    TfrxPDFTextCanvas& canvas = textCanvas;
    canvas.Clear();
    memo.Draw(canvas, TextScale, TextScale, 0, 0);

    PdfContent& s = content;
    auto clip = [&] {
        push();
        appendOp(s, {X(left - fw), Y(top + height + fw), (2 * fw + width) * 0.75, (2 * fw + height) * 0.75}, "re");
        s += "W\r\nn\r\n";
    };
    auto background = [&](double x1, double y1, double x2, double y2) {
        if (fill == clNone)
            return;
        setFill(fill);
        appendOp(s, {x1, y2, x2 - x1, y1 - y2}, "re");
        s += "f\r\n";
    };
    auto rules = [&](double x1, double x2) {
        if (!underlines || underlineStep <= 0)
            return;
        setStroke(frame.Color());
        setDash(QByteArrayLiteral("[] 0 d"));
        setWidth(fw * 0.75);
        for (double y = top + memo.GapY - memo.LineSpacing + 1 + underlineStep; y < top + height; y += underlineStep) {
            appendOp(s, {x1, Y(y)}, "m");
            appendOp(s, {x2, Y(y)}, "l");
            s += "S\r\n";
        }
    };

    if (frame.DropShadow) {
        // The shadow lies under the box and the frame, inside the clip.
        clip();
        const double sw = frame.ShadowWidth;
        width -= sw;
        height -= sw;
        auto strip = [&](double l, double t, double r, double b) {
            setFill(frame.ShadowColor);
            setStroke(frame.ShadowColor);
            appendOp(s, {X(l), Y(b), (r - l) * 0.75, (b - t) * 0.75}, "re");
            s += "B\r\n";
        };
        strip(left + width, top + sw, left + width + sw, top + height + sw);
        strip(left + sw, top + height, left + width + sw, top + height + sw);
        const double x1 = X(left), y1 = Y(top), x2 = X(left + width), y2 = Y(top + height);
        background(x1, y1, x2, y2);
        frameRule(frame, x1, y1, x2, y2);
        rules(x1, x2);
        for (const TfrxPDFTextCanvas::Run& run : canvas)
            writeRun(run);
        pop();
        return;
    }

    // Background and frame stay inside the clip, so they need none.
    const double x1 = X(left), y1 = Y(top), x2 = X(left + width), y2 = Y(top + height);
    background(x1, y1, x2, y2);
    frameRule(frame, x1, y1, x2, y2);
    bool drawn = false;
    for (const TfrxPDFTextCanvas::Run& run : canvas) {
        RunFont rf;
        if (runFont(run, rf)) {
            setFont(*rf.font, rf.size);
            setFill(run.Font.Color);
            drawn = true;
            break;
        }
    }
    if (!drawn && !(underlines && underlineStep > 0))
        return;
    clip();
    rules(x1, x2);
    for (const TfrxPDFTextCanvas::Run& run : canvas)
        writeRun(run);
    pop();
}

void TfrxPDFExport::Writer::readOutline(TfrxCustomOutline& source, std::vector<OutlineNode>& into)
{
    const int count = source.Count();
    for (int i = 0; i < count; ++i) {
        OutlineNode node;
        source.GetItem(i, node.Title, node.Page, node.Top);
        source.LevelDown(i);
        readOutline(source, node.Children);
        source.LevelUp();
        // An item whose page was not exported has nowhere to go; its children
        // that were exported move up in its place.
        if (exportedPages.count(node.Page)) {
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
                all.push_back({&node, reserve(), parent});
                const size_t index = all.size() - 1;
                indexes.push_back(index);
                const std::vector<size_t> children = number(node.Children, all[index].number);
                if (!children.empty()) {
                    all[index].first = all[children.front()].number;
                    all[index].last = all[children.back()].number;
                    all[index].count = int(children.size());
                }
            }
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
        const int position = exportedPages.at(item.node->Page);
        QByteArray s = "<<" + Eol + "/Title " + textString(item.number, item.node->Title) + Eol + "/Parent " +
                       ref(item.parent) + Eol;
        if (item.prev)
            s += "/Prev " + ref(item.prev) + Eol;
        if (item.next)
            s += "/Next " + ref(item.next) + Eol;
        if (item.first)
            s += "/First " + ref(item.first) + Eol + "/Last " + ref(item.last) + Eol + "/Count " +
                 QByteArray::number(item.count) + Eol;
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
        if (!font.ObjectNumber)
            font.ObjectNumber = reserve();
        const bool embedded = embed || font.Substituted();
        int fileNumber = 0;
        QByteArray name = font.PdfName();
        if (embedded) {
            bool subset = false;
            const QByteArray file = font.FontFile(subset);
            if (subset)
                name = font.PdfName(subsetTag(font));
            fileNumber = reserve();
            writeStream(fileNumber, file, QByteArray(), true, f.Compressed);
        }
        const TfrxPDFFont::FontMetrics& m = font.Metrics();
        const int descriptor = reserve();
        beginObject(descriptor);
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
            d += "/FontFile2 " + QByteArray::number(fileNumber) + " 0 R" + Eol;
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
        for (quint32 glyph : font.UsedGlyphs()) {
            if (!font.TextOf(glyph).isEmpty())
                mapped.push_back(glyph);
        }
        // A block holds at most 100 entries.
        for (size_t start = 0; start < mapped.size(); start += 100) {
            const size_t end = std::min(mapped.size(), start + 100);
            cmap += QByteArray::number(int(end - start)) + " beginbfchar" + Eol;
            for (size_t i = start; i < end; ++i)
                cmap += '<' + hex4(mapped[i]) + "> <" + utf16Hex(font.TextOf(mapped[i])) + '>' + Eol;
            cmap += "endbfchar" + Eol;
        }
        cmap += "endcmap" + Eol + "CMapName currentdict /CMap defineresource pop" + Eol + "end" + Eol + "end" + Eol;
        const int toUnicode = reserve();
        writeStream(toUnicode, cmap, QByteArray(), true, f.Compressed);

        const int systemInfo = reserve();
        beginObject(systemInfo);
        write("<<" + Eol + "/Registry (Adobe) /Ordering (Identity) /Supplement 0" + Eol + ">>" + Eol + "endobj" + Eol);

        const int descendant = reserve();
        beginObject(descendant);
        QByteArray widths = "/W [ ";
        for (quint32 glyph : font.UsedGlyphs())
            widths += QByteArray::number(glyph) + " [" + QByteArray::number(font.AdvanceOf(glyph)) + "] ";
        write("<<" + Eol + "/Type /Font" + Eol + "/Subtype /CIDFontType2" + Eol + "/BaseFont /" + name + Eol +
              "/CIDSystemInfo " + QByteArray::number(systemInfo) + " 0 R" + Eol + "/FontDescriptor " +
              QByteArray::number(descriptor) + " 0 R" + Eol + "/CIDToGIDMap /Identity" + Eol + widths + "]" + Eol +
              ">>" + Eol + "endobj" + Eol);

        beginObject(font.ObjectNumber);
        write("<<" + Eol + "/Type /Font" + Eol + "/Subtype /Type0" + Eol + "/BaseFont /" + name + Eol +
              "/Encoding /Identity-H" + Eol + "/DescendantFonts [" + QByteArray::number(descendant) + " 0 R]" + Eol +
              "/ToUnicode " + QByteArray::number(toUnicode) + " 0 R" + Eol + ">>" + Eol + "endobj" + Eol);
    }
}

TfrxPDFExport::TfrxPDFExport(TfrxComponent* owner, bool unregistered) : TfrxCustomExportFilter(owner, unregistered)
{
    FileExtension = Resources().Get(QStringLiteral("8708"));
    FileFilter = Resources().Get(QStringLiteral("8707"));
    Creator = QCoreApplication::applicationName();
}

TfrxPDFExport::~TfrxPDFExport() = default;

QString TfrxPDFExport::ExportDescription() const
{
    return Resources().Get(QStringLiteral("PDFexport"));
}

int TfrxPDFExport::ShowSetupDialog()
{
    if (Report) {
        if (Title.isEmpty())
            Title = Report->ReportOptions().Name;
        Outline = Report->PreviewOptions().OutlineVisible;
    } else {
        Outline = true;
    }
    return TfrxCustomExportFilter::ShowSetupDialog();
}

bool TfrxPDFExport::StartExport()
{
    if (!PrepareFileName())
        return false;
    w_ = std::make_unique<Writer>(*this);
    Writer& w = *w_;
    w.protectedDoc = !OwnerPassword.isEmpty() || !UserPassword.isEmpty();
    w.embed = EmbeddedFonts;

    // The same input makes the same file when the build date is pinned.
    const QByteArray epoch = qgetenv("SOURCE_DATE_EPOCH");
    QByteArray guid;
    if (!epoch.isEmpty()) {
        guid = "SOURCE_DATE_EPOCH=" + epoch + '|' + Title.toUtf8() + '|' +
               (Report ? Report->ReportOptions().Name.toUtf8() : QByteArray());
    } else {
        guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper().toLatin1();
    }
    w.id = Md5(guid).toHex();
    if (w.protectedDoc) {
        w.security.Setup(OwnerPassword, UserPassword, ProtectionFlags, QByteArray::fromHex(w.id));
        w.embed = EmbedFontsIfProtected;
    }
    w.out = &BeginOutput();
    // Pages are taken in order: the next one is rebuilt while this one is drawn.
    if (auto* store = Report ? dynamic_cast<TfrxPreviewPages*>(Report->PreviewPages()) : nullptr)
        store->SetReadAhead(true);
    w.write("%PDF-1.5" + Eol);
    // Binary bytes in the second line mark the file as binary for transfer programs.
    w.write("%\xE2\xE3\xCF\xD3" + Eol);
    w.reserve(); // object 1, the page tree, written last
    return true;
}

void TfrxPDFExport::StartExportPage(TfrxReportPage* page, int index)
{
    Writer& w = *w_;
    w.pageIndex = index;
    w.pageImages.clear();
    w.imageCache.clear();
    w.annotRefs.clear();
    w.content.clear();
    w.forgetState();
    w.pageWidth = page->Width() * 0.75;
    w.pageHeight = page->Height() * 0.75;
    w.offsetX = page->LeftMargin * 0.05;
    w.offsetY = page->TopMargin * 0.05;
    w.pageHeights.push_back(w.pageHeight);
    w.exportedPages[index] = int(w.pageHeights.size()) - 1;
    if (page->Color != clNone) {
        const double k = 72 / 25.4;
        const double left = page->LeftMargin * k, bottom = page->BottomMargin * k;
        const double right = w.pageWidth - page->RightMargin * k, top = w.pageHeight - page->TopMargin * k;
        const QByteArray color = pageColorText(page->Color);
        w.content += "0 w" + Eol + color + " RG" + Eol + color + " rg" + Eol + num(right) + ' ' + num(top) + " m" + Eol +
                     num(right) + ' ' + num(bottom) + " l" + Eol + num(left) + ' ' + num(bottom) + " l" + Eol +
                     num(left) + ' ' + num(top) + " l" + Eol + "B" + Eol;
        w.forgetState();
    }
}

void TfrxPDFExport::ExportComponent(TfrxComponent* component)
{
    auto* view = ClassCast<TfrxView>(component);
    if (!view || !(ExportNotPrintable || view->Printable))
        return;
    const bool background = view->Name() == QStringLiteral("_pagebackground");
    if (background && !Background)
        return;
    Writer& w = *w_;
    const double left = view->AbsLeft(), top = view->AbsTop();
    const double x1 = w.X(left), y1 = w.Y(top), x2 = w.X(left + view->Width()), y2 = w.Y(top + view->Height());
    if (!view->URL.isEmpty())
        w.addLink(*view, x1, y1, x2, y2);

    std::lock_guard lock(pdfLock());
    if (auto* memo = ClassCast<TfrxCustomMemoView>(view)) {
        const bool hatched = memo->BrushStyle >= bsHorizontal;
        const bool markup = memo->AllowHTMLTags && HTMLTags && memo->Text().contains(QLatin1Char('<'));
        if (!hatched && !markup) {
            w.drawText(*memo, left, top);
            return;
        }
    }
    if (auto* line = ClassCast<TfrxCustomLineView>(view))
        w.drawLine(*line, x1, y1, x2, y2);
    else if (auto* shape = ClassCast<TfrxShapeView>(view))
        w.drawShape(*shape, x1, y1, x2, y2);
    else if (auto* box = ClassCast<TfrxCheckBoxView>(view))
        w.drawCheckBox(*box, x1, y1, x2, y2);
    else
        w.drawPicture(*view, x1, y1, x2, y2);
}

void TfrxPDFExport::EndExportPage(TfrxReportPage* /*page*/, int /*index*/)
{
    Writer& w = *w_;
    const int contentNumber = w.reserve();
    if (Compressed) {
        // The content is deflated while the next page is drawn.
        w.writeDeflatedContent();
        w.pageDeflater.Give(contentNumber, w.content.bytes());
    } else {
        w.writeStream(contentNumber, w.content.bytes(), QByteArray(), false, false);
    }
    w.content.clear();
    for (const auto& font : w.fonts) {
        if (!font->ObjectNumber)
            font->ObjectNumber = w.reserve();
    }
    const int pageNumber = w.reserve();
    QByteArray s = "<<" + Eol + "/Type /Page" + Eol + "/Parent 1 0 R" + Eol + "/MediaBox [0 0 " + num(w.pageWidth) + ' ' +
                   num(w.pageHeight) + " ]" + Eol;
    if (!w.annotRefs.isEmpty())
        s += "/Annots [" + w.annotRefs + "]" + Eol;
    s += "/Resources <<" + Eol + "/Font << ";
    for (const auto& font : w.fonts)
        s += font->ResourceName + ' ' + QByteArray::number(font->ObjectNumber) + " 0 R ";
    s += ">>" + Eol;
    if (!w.pageImages.empty()) {
        s += "/XObject << ";
        for (const auto& [index, number] : w.pageImages)
            s += "/Im" + QByteArray::number(index) + ' ' + QByteArray::number(number) + " 0 R ";
        s += ">>" + Eol;
    }
    s += "/ProcSet [/PDF /Text /ImageC ]" + Eol + ">>" + Eol + "/Contents " + QByteArray::number(contentNumber) + " 0 R" +
         Eol + ">>" + Eol + "endobj" + Eol;
    w.beginObject(pageNumber);
    w.write(s);
    w.pageObjects.push_back(pageNumber);
    w.flush();
}

void TfrxPDFExport::EndExport()
{
    if (auto* store = Report ? dynamic_cast<TfrxPreviewPages*>(Report->PreviewPages()) : nullptr)
        store->SetReadAhead(false);
    if (!w_)
        return;
    std::unique_ptr<Writer> writer = std::move(w_);
    Writer& w = *writer;
    if (Cancelled())
        return;
    // A document without pages is refused by readers: when the selection
    // held no page, nothing is written and the target stays as it was.
    if (w.pageObjects.empty()) {
        SetCancelled(true);
        return;
    }
    w.writeDeflatedContent();
    w.writeFonts();

    QByteArray kids;
    for (int number : w.pageObjects)
        kids += QByteArray::number(number) + " 0 R ";
    w.beginObject(1);
    w.write("<<" + Eol + "/Type /Pages" + Eol + "/Kids [" + kids + "]" + Eol + "/Count " +
            QByteArray::number(int(w.pageObjects.size())) + Eol + ">>" + Eol + "endobj" + Eol);

    const int info = w.reserve();
    const QByteArray epoch = qgetenv("SOURCE_DATE_EPOCH");
    bool epochOk = false;
    const qint64 seconds = epoch.toLongLong(&epochOk);
    const QString date = epochOk ? QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(QStringLiteral("yyyyMMddHHmmss")) +
                                       QStringLiteral("Z")
                                 : QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    auto dateString = [&](const QString& text) -> QByteArray {
        if (w.protectedDoc)
            return w.security.EncryptString(info, text);
        return '(' + text.toLatin1() + ')';
    };
    w.beginObject(info);
    w.write("<<" + Eol + "/Title " + w.textString(info, Title) + Eol + "/Author " + w.textString(info, Author) + Eol +
            "/Subject " + w.textString(info, Subject) + Eol + "/Keywords " + w.textString(info, Keywords) + Eol +
            "/Creator " + w.textString(info, Creator) + Eol + "/Producer " + w.textString(info, Producer) + Eol +
            "/CreationDate " + dateString(QStringLiteral("D:") + date) + Eol + "/ModDate " +
            dateString(QStringLiteral("D:") + date) + Eol + ">>" + Eol + "endobj" + Eol);

    int outlineRoot = 0;
    if (Outline && Report && Report->PreviewPages()) {
        TfrxCustomOutline& source = Report->PreviewPages()->Outline();
        source.LevelRoot();
        w.readOutline(source, w.outline);
        source.LevelRoot();
        outlineRoot = w.writeOutline();
    }

    for (const Writer::Annot& annot : w.annots) {
        QByteArray s = "<<" + Eol + "/Type /Annot" + Eol + "/Subtype /Link" + Eol + "/Rect [" + annot.Rect + "]" + Eol;
        if (!annot.Target.isEmpty()) {
            QByteArray target = annot.Target;
            // Strings of a protected file are encrypted like every other string.
            if (w.protectedDoc) {
                const QByteArray plain = target.startsWith('(') ? target.mid(1, target.size() - 2).replace("\\\\", "\\")
                                                                : QByteArray::fromHex(target.mid(1, target.size() - 2));
                target = '(' + TfrxPDFSecurity::Escape(w.security.Encrypt(annot.ObjectNumber, plain)) + ')';
            }
            s += "/BS << /W 0 >>" + Eol + "/A <<" + Eol + "/URI " + target + Eol + "/Type /Action" + Eol + "/S /URI" +
                 Eol + ">>" + Eol;
        } else {
            s += "/Border [16 16 0]" + Eol;
            // A link to a page that was not exported leads nowhere rather than to a wrong page.
            const auto target = w.exportedPages.find(annot.TargetPage);
            if (annot.HasTarget && target != w.exportedPages.end()) {
                const double pageHeight = w.pageHeights[size_t(target->second)];
                s += "/Dest [" + QByteArray::number(w.pageObjects[size_t(target->second)]) + " 0 R /XYZ null " +
                     QByteArray::number(RoundHalfEvenToInt(pageHeight - w.offsetY - annot.TargetY * 0.75)) + " null]" +
                     Eol;
            }
        }
        w.beginObject(annot.ObjectNumber);
        w.write(s + ">>" + Eol + "endobj" + Eol);
    }

    const int catalog = w.reserve();
    QByteArray c = "<<" + Eol + "/Type /Catalog" + Eol + "/Pages 1 0 R" + Eol + "/PageMode " +
                   (Outline ? "/UseOutlines" : "/UseNone") + Eol;
    if (outlineRoot)
        c += "/Outlines " + QByteArray::number(outlineRoot) + " 0 R" + Eol;
    c += "/ViewerPreferences <<" + Eol;
    if (!Title.isEmpty())
        c += "/DisplayDocTitle true" + Eol;
    if (HideToolbar)
        c += "/HideToolbar true" + Eol;
    if (HideMenubar)
        c += "/HideMenubar true" + Eol;
    if (HideWindowUI)
        c += "/HideWindowUI true" + Eol;
    if (FitWindow)
        c += "/FitWindow true" + Eol;
    if (CenterWindow)
        c += "/CenterWindow true" + Eol;
    if (!PrintScaling)
        c += "/PrintScaling /None" + Eol;
    w.beginObject(catalog);
    w.write(c + ">>" + Eol + ">>" + Eol + "endobj" + Eol);

    const qint64 xrefAt = w.written;
    QByteArray x = "xref" + Eol + "0 " + QByteArray::number(int(w.xref.size()) + 1) + Eol + "0000000000 65535 f" + Eol;
    for (qint64 offset : w.xref)
        x += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n" + Eol;
    x += "trailer" + Eol + "<<" + Eol + "/Size " + QByteArray::number(int(w.xref.size()) + 1) + Eol + "/Root " +
         QByteArray::number(catalog) + " 0 R" + Eol + "/Info " + QByteArray::number(info) + " 0 R" + Eol + "/ID [<" +
         w.id + "><" + w.id + ">]" + Eol;
    if (w.protectedDoc)
        x += w.security.Dictionary();
    x += ">>" + Eol + "startxref" + Eol + QByteArray::number(xrefAt) + Eol + "%%EOF" + Eol;
    w.write(x);
    w.flush();
}

const ClassInfo& TfrxPDFExport::staticClassInfo()
{
    using T = TfrxPDFExport;
    static const ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TfrxPDFExport"), &TfrxCustomExportFilter::staticClassInfo(),
                    [](Persistent* owner) { return new TfrxPDFExport(ClassCast<TfrxComponent>(owner)); });
        PropertyBuilder<T> b(i);
        b.boolean("Compressed", &T::Compressed, &T::Compressed, true);
        b.boolean("EmbeddedFonts", &T::EmbeddedFonts, &T::EmbeddedFonts, false);
        b.boolean("EmbedFontsIfProtected", &T::EmbedFontsIfProtected, &T::EmbedFontsIfProtected, true);
        b.boolean("OpenAfterExport", &T::OpenAfterExport, &T::OpenAfterExport, false);
        b.boolean("PrintOptimized", &T::PrintOptimized, &T::PrintOptimized, false);
        b.boolean("Outline", &T::Outline, &T::Outline, false);
        b.boolean("Background", &T::Background, &T::Background, false);
        b.boolean("HTMLTags", &T::HTMLTags, &T::HTMLTags, true);
        b.integer("Quality", &T::Quality, &T::Quality, 95);
        b.text("Title", &T::Title, &T::Title);
        b.text("Author", &T::Author, &T::Author);
        b.text("Subject", &T::Subject, &T::Subject);
        b.text("Keywords", &T::Keywords, &T::Keywords);
        b.text("Creator", &T::Creator, &T::Creator);
        b.text("Producer", &T::Producer, &T::Producer);
        b.text("UserPassword", [](const T& t) { return QString::fromLatin1(t.UserPassword); },
               [](T& t, const QString& v) { t.UserPassword = v.toLatin1(); });
        b.text("OwnerPassword", [](const T& t) { return QString::fromLatin1(t.OwnerPassword); },
               [](T& t, const QString& v) { t.OwnerPassword = v.toLatin1(); });
        b.integer("ProtectionFlags", &T::ProtectionFlags, &T::ProtectionFlags, ePrint | eModify | eCopy | eAnnot);
        b.boolean("HideToolbar", &T::HideToolbar, &T::HideToolbar, false);
        b.boolean("HideMenubar", &T::HideMenubar, &T::HideMenubar, false);
        b.boolean("HideWindowUI", &T::HideWindowUI, &T::HideWindowUI, false);
        b.boolean("FitWindow", &T::FitWindow, &T::FitWindow, false);
        b.boolean("CenterWindow", &T::CenterWindow, &T::CenterWindow, false);
        b.boolean("PrintScaling", &T::PrintScaling, &T::PrintScaling, false);
        return i;
    }();
    return info;
}
