// The state of one PDF export and its two halves: the document's structure
// (objects, fonts, outline, links, cross-reference and trailer, in
// pdf_document.cpp) and the drawing of each view into the page's content
// stream (pdf_view_drawing.cpp).
#pragma once

#include "core/color.h"
#include "core/font.h"
#include "export/pdf/pdf_content_stream.h"
#include "export/pdf/pdf_deflate.h"
#include "export/pdf/pdf_export.h"
#include "export/pdf/pdf_font.h"
#include "export/pdf/pdf_security.h"
#include "export/pdf/pdf_text_canvas.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class FontFace;
class QIODevice;
class TfrxCheckBoxView;
class TfrxCustomLineView;
class TfrxCustomMemoView;
class TfrxCustomOutline;
class TfrxFrame;
class TfrxShapeView;
class TfrxView;
struct CanvasFont;

// Everything one export writes: it belongs to that export alone, so drawing
// takes no lock, and exports on several threads run side by side. What they
// share guards itself: the table of font faces and each face's FreeType
// handle and advance tables (platform/), and the text layout is per thread.
// The one lock of the export is the page deflater's hand-over between this
// thread and the one that compresses the last page.
struct TfrxPDFExport::Writer {
    // Text positions are taken from the layout drawn at 600 dots per inch.
    static constexpr double TextScale = 600.0 / 96.0;
    static constexpr int TextDpi = 600;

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
    // Prepared page index -> position among the written pages, -1 for a page
    // not written; one int a page, as a long document has many pages.
    std::vector<int> exportedPages;
    // The position of prepared page `page` among the written pages, or -1.
    int exportedPosition(int page) const
    {
        return page >= 0 && size_t(page) < exportedPages.size() ? exportedPages[size_t(page)] : -1;
    }
    std::vector<double> pageHeights;
    // Y(0) of each written page: where a link to the page's top leads.
    std::vector<double> pageTops;
    std::vector<std::unique_ptr<TfrxPDFFont>> fonts;
    std::vector<Annot> annots;
    std::vector<OutlineNode> outline;
    PdfContentStream content;
    QByteArray annotRefs;
    std::vector<std::pair<int, int>> pageImages; // image index, object number
    std::map<QByteArray, std::pair<int, int>> imageCache;
    int imageCount = 0;
    double pageWidth = 0, pageHeight = 0, offsetX = 0, offsetY = 0;
    int pageIndex = 0;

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

    PdfDeflater deflater;
    PdfBackgroundDeflater pageDeflater;

    double X(double x) const { return x * 0.75 + offsetX; }
    double Y(double y) const { return pageHeight - offsetY - y * 0.75; }

    // The document's structure.
    void write(const QByteArray& bytes);
    void flush();
    int reserve();
    void beginObject(int number);
    // A stream object: deflated when asked, then encrypted with the object's key.
    void writeStream(int number, const QByteArray& raw, const QByteArray& extra, bool withLength1, bool compress);
    void writeStreamData(int number, QByteArray data, qsizetype rawSize, const QByteArray& extra, bool withLength1,
                         bool compressed);
    // Writes the page content handed to the background deflater, if any.
    void writeDeflatedContent();
    QByteArray textString(int number, const QString& text) const;
    // The file's header, and object 1, the page tree, reserved to be written last.
    void writeHeader();
    // The page object of the page just drawn, whose content is object `contentNumber`.
    void writePage(int contentNumber);
    void writePageTree();
    // The document information; returns its object number.
    int writeInfo();
    void addLink(TfrxView& view, double x1, double y1, double x2, double y2);
    void writeLinks();
    void readOutline(TfrxCustomOutline& source, std::vector<OutlineNode>& into);
    int writeOutline();
    void writeFonts();
    // Returns the catalog's object number.
    int writeCatalog(int outlineRoot);
    void writeTrailer(int catalog, int info);

    // The drawing of views into the page's content.
    TfrxPDFFont& fontFor(const CanvasFont& canvasFont);
    TfrxPDFFont* lastFont = nullptr;
    void frameRule(const TfrxFrame& frame, double x1, double y1, double x2, double y2);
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
};
