/*
 * Turns the pages of a prepared report into a PDF file, driven by the export filter's calls in a
 * fixed order. StartExport must succeed before anything else: it creates the Writer held in w_,
 * chooses the document id and security, and writes the header. Each page then runs
 * StartExportPage, one ExportComponent per object, and EndExportPage. Those calls fill the
 * Writer's content stream and store it with its page object. EndExport writes the shared objects
 * (fonts, page tree, info, outline, links, catalog, trailer) and releases the Writer.
 * staticClassInfo lists the persisted properties with their defaults.
 */
#include "export/pdf/pdf_export.h"

#include "core/class_info.h"
#include "core/codepage.h"
#include "core/color.h"
#include "engine/preview_pages.h"
#include "export/pdf/pdf_writer.h"
#include "report/check_box_view.h"
#include "report/custom_outline.h"
#include "report/custom_preview_pages.h"
#include "report/line_view.h"
#include "report/memo_view.h"
#include "report/report.h"
#include "report/report_page.h"
#include "report/shape_view.h"
#include "resources/resources.h"

#include <QCoreApplication>
#include <QUuid>

#include <memory>

using namespace PdfSyntax;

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
        // The report's preview setting replaces whatever Outline held, so the dialog opens with
        // it; without a report the outline is switched on.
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
    // Either password alone is enough to encrypt the document.
    w.protectedDoc = !OwnerPassword.isEmpty() || !UserPassword.isEmpty();
    w.embed = EmbeddedFonts;

    // The same input makes the same file when the build date is pinned.
    const QByteArray epoch = qgetenv("SOURCE_DATE_EPOCH");
    QByteArray guid;
    // With the variable set, the id depends only on the epoch, the title and the report name, so
    // two runs over the same report give the same id; otherwise a random UUID makes each file's id
    // different.
    if (!epoch.isEmpty()) {
        guid = "SOURCE_DATE_EPOCH=" + epoch + '|' + Title.toUtf8() + '|' +
               (Report ? Report->ReportOptions().Name.toUtf8() : QByteArray());
    } else {
        guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper().toLatin1();
    }
    w.id = Md5(guid).toHex();
    if (w.protectedDoc) {
        // The security setup gets the raw 16 digest bytes, not the 32 hex characters kept in w.id.
        w.security.Setup(OwnerPassword, UserPassword, ProtectionFlags, QByteArray::fromHex(w.id));
        // For a protected document, EmbedFontsIfProtected replaces the EmbeddedFonts choice made
        // above.
        w.embed = EmbedFontsIfProtected;
    }
    w.out = &BeginOutput();
    // Pages are taken in order: the next one is rebuilt while this one is drawn.
    if (auto* store = Report ? dynamic_cast<TfrxPreviewPages*>(Report->PreviewPages()) : nullptr)
        store->SetReadAhead(true);
    w.writeHeader();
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
    w.content.forgetState();
    // Page sizes are scaled by 0.75, so a width of 794 becomes 595.5 in the page's coordinates.
    w.pageWidth = page->Width() * 0.75;
    w.pageHeight = page->Height() * 0.75;
    w.offsetX = page->LeftMargin * 0.05;
    w.offsetY = page->TopMargin * 0.05;
    w.pageHeights.push_back(w.pageHeight);
    // Y(0) depends on the offsets just set, so the top is recorded only after them.
    w.pageTops.push_back(w.Y(0));
    // exportedPages maps a report page index to its place in pageHeights; slots that are skipped
    // hold -1. For example, index 3 with only slot 0 filled grows the vector to 4 and leaves slots
    // 1 and 2 at -1. A negative index is not recorded.
    if (index >= 0) {
        if (w.exportedPages.size() <= size_t(index))
            w.exportedPages.resize(size_t(index) + 1, -1);
        w.exportedPages[size_t(index)] = int(w.pageHeights.size()) - 1;
    }
    if (page->Color != clNone) {
        // Points per millimetre: a 10 mm margin becomes about 28.35.
        const double k = 72 / 25.4;
        const double left = page->LeftMargin * k, bottom = page->BottomMargin * k;
        const double right = w.pageWidth - page->RightMargin * k, top = w.pageHeight - page->TopMargin * k;
        const QByteArray color = pageColorText(page->Color);
        // A path around the area inside the margins, drawn with line width 0 and filled and
        // stroked in the page colour by B.
        w.content += "0 w" + Eol + color + " RG" + Eol + color + " rg" + Eol + num(right) + ' ' + num(top) + " m" + Eol +
                     num(right) + ' ' + num(bottom) + " l" + Eol + num(left) + ' ' + num(bottom) + " l" + Eol +
                     num(left) + ' ' + num(top) + " l" + Eol + "B" + Eol;
        // The raw operators change colours and line width directly, so whatever state the content
        // stream remembers is dropped.
        w.content.forgetState();
    }
}

void TfrxPDFExport::ExportComponent(TfrxComponent* component)
{
    auto* view = ClassCast<TfrxView>(component);
    if (!view || !(ExportNotPrintable || view->Printable))
        return;
    // The page background object is exported only when Background is set.
    const bool background = view->Name() == QStringLiteral("_pagebackground");
    if (background && !Background)
        return;
    Writer& w = *w_;
    const double left = view->AbsLeft(), top = view->AbsTop();
    const double x1 = w.X(left), y1 = w.Y(top), x2 = w.X(left + view->Width()), y2 = w.Y(top + view->Height());
    // A link is added for any view that has a URL, whatever the view draws.
    if (!view->URL.isEmpty())
        w.addLink(*view, x1, y1, x2, y2);

    if (auto* memo = ClassCast<TfrxCustomMemoView>(view)) {
        // A memo is drawn as text unless it has a hatched brush or markup the export is allowed to
        // read. In those cases it matches none of the types below and falls through to
        // drawPicture.
        const bool hatched = memo->BrushStyle >= bsHorizontal;
        const bool markup = memo->AllowHTMLTags && HTMLTags && memo->Text().contains(QLatin1Char('<'));
        if (!hatched && !markup) {
            // Text takes report coordinates; the other drawers take the converted corners.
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
    // The content stream's object number is reserved first so the page object written after it can
    // refer to it.
    const int contentNumber = w.reserve();
    if (Compressed) {
        // The content is deflated while the next page is drawn.
        w.writeDeflatedContent();
        w.pageDeflater.Give(contentNumber, w.content.bytes());
    } else {
        w.writeStream(contentNumber, w.content.bytes(), QByteArray(), false, false);
    }
    // The buffer is emptied here so the next page starts with an empty stream.
    w.content.clear();
    w.writePage(contentNumber);
}

void TfrxPDFExport::EndExport()
{
    // Read-ahead is switched off before any early return, so it is reset even after a failed or
    // cancelled run.
    if (auto* store = Report ? dynamic_cast<TfrxPreviewPages*>(Report->PreviewPages()) : nullptr)
        store->SetReadAhead(false);
    if (!w_)
        return;
    // Moving the Writer into a local frees it on every return below, and a second EndExport stops
    // at the check above.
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
    // Collects the deflated content of the last page, which EndExportPage left pending.
    w.writeDeflatedContent();
    w.writeFonts();
    w.writePageTree();
    const int info = w.writeInfo();

    int outlineRoot = 0;
    if (Outline && Report && Report->PreviewPages()) {
        TfrxCustomOutline& source = Report->PreviewPages()->Outline();
        // The outline is read from its root and set back to the root afterwards, so later readers
        // find it where they expect.
        source.LevelRoot();
        w.readOutline(source, w.outline);
        source.LevelRoot();
        outlineRoot = w.writeOutline();
    }

    w.writeLinks();
    // outlineRoot stays 0 when no outline was written.
    const int catalog = w.writeCatalog(outlineRoot);
    w.writeTrailer(catalog, info);
    w.flush();
}

const ClassInfo& TfrxPDFExport::staticClassInfo()
{
    using T = TfrxPDFExport;
    // Built once on first use; the defaults below repeat the header's initializers and must be
    // kept in step with them.
    static const ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TfrxPDFExport"), &TfrxCustomExportFilter::staticClassInfo(),
                    [](Persistent* owner) { return new TfrxPDFExport(ClassCast<TfrxComponent>(owner)); });
        PropertyBuilder<T> b(i);
        b.boolean("Compressed", &T::Compressed, &T::Compressed, true);
        b.boolean("EmbeddedFonts", &T::EmbeddedFonts, &T::EmbeddedFonts, false);
        b.boolean("EmbedFontsIfProtected", &T::EmbedFontsIfProtected, &T::EmbedFontsIfProtected, true);
        b.boolean("OpenAfterExport", &T::OpenAfterExport, &T::OpenAfterExport, false);
        b.boolean("PrintOptimized", &T::PrintOptimized, &T::PrintOptimized, false);
        // The stored default is false, but ShowSetupDialog overrides it with the report's preview
        // setting.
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
        // Passwords are ANSI bytes: a Cyrillic password keeps its letters
        // instead of turning into question marks that any other password of
        // its length would match.
        b.text("UserPassword", [](const T& t) { return ToUnicode(t.UserPassword, AnsiCodePage); },
               [](T& t, const QString& v) { t.UserPassword = FromUnicode(v, AnsiCodePage); });
        b.text("OwnerPassword", [](const T& t) { return ToUnicode(t.OwnerPassword, AnsiCodePage); },
               [](T& t, const QString& v) { t.OwnerPassword = FromUnicode(v, AnsiCodePage); });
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
