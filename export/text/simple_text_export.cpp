/*
 * Drives the plain-text export through the filter's callbacks. StartExport creates one export
 * matrix and opens the output; each page clears the matrix and ExportComponent places the page's
 * views in it. EndExportPage then builds the matrix, renders it with TextPage and writes the
 * bytes. The matrix and the output pointer exist only from StartExport to EndExport, so the page
 * callbacks depend on that call order.
 */
#include "export/text/simple_text_export.h"

#include "core/codepage.h"
#include "core/exception.h"
#include "export/matrix/ie_matrix.h"
#include "export/text/simple_text_page.h"
#include "report/report_page.h"
#include "report/view.h"
#include "resources/resources.h"

#include <QIODevice>

TfrxSimpleTextExport::TfrxSimpleTextExport(TfrxComponent* owner, bool unregistered)
    : TfrxCustomExportFilter(owner, unregistered)
{
    FileExtension = Resources().Get(QStringLiteral("8802"));
    FileFilter = Resources().Get(QStringLiteral("8801"));
}

TfrxSimpleTextExport::~TfrxSimpleTextExport() = default;

QString TfrxSimpleTextExport::ExportDescription() const
{
    return Resources().Get(QStringLiteral("SimpleTextExport"));
}

bool TfrxSimpleTextExport::StartExport()
{
    if (!PrepareFileName())
        return false;
    // One matrix serves every page; StartExportPage clears it instead of making a new one.
    matrix_ = std::make_unique<TfrxIEMatrix>();
    SetUpTextMatrix(*matrix_);
    out_ = &BeginOutput();
    return true;
}

void TfrxSimpleTextExport::StartExportPage(TfrxReportPage* /*page*/, int /*index*/)
{
    matrix_->Clear();
}

void TfrxSimpleTextExport::ExportComponent(TfrxComponent* component)
{
    auto* view = ClassCast<TfrxView>(component);
    // Components that are not views are skipped, and so are unprintable views unless
    // ExportNotPrintable is set.
    if (view && (ExportNotPrintable || view->Printable))
        matrix_->PlaceObject(view);
}

void TfrxSimpleTextExport::EndExportPage(TfrxReportPage* page, int /*index*/)
{
    matrix_->Build();
    TextPageOptions options;
    options.Frames = Frames;
    options.EmptyLines = EmptyLines;
    options.DeleteEmptyColumns = DeleteEmptyColumns;
    options.CodePage = OEMCodepage ? OemCodePage : AnsiCodePage;
    QByteArray text = TextPage(*matrix_, page->Width(), page->Height(), options);
    // The form feed follows the page's last CR LF, so each page goes out in one write.
    if (PageBreaks)
        text.append('\f');
    // A short write raises Exception with the device's error text and ends the export.
    if (out_->write(text) != text.size())
        throw Exception(QStringLiteral("Cannot write the text file: %1").arg(out_->errorString()));
}

void TfrxSimpleTextExport::EndExport()
{
    matrix_.reset();
    out_ = nullptr;
}

const ClassInfo& TfrxSimpleTextExport::staticClassInfo()
{
    using T = TfrxSimpleTextExport;
    // Built once, on first use; the last argument of each property matches the member's initial
    // value in the class.
    static const ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TfrxSimpleTextExport"), &TfrxCustomExportFilter::staticClassInfo(),
                    [](Persistent* owner) { return new TfrxSimpleTextExport(ClassCast<TfrxComponent>(owner)); });
        PropertyBuilder<T> b(i);
        b.boolean("PageBreaks", &T::PageBreaks, &T::PageBreaks, true);
        b.boolean("Frames", &T::Frames, &T::Frames, false);
        b.boolean("EmptyLines", &T::EmptyLines, &T::EmptyLines, false);
        b.boolean("OEMCodepage", &T::OEMCodepage, &T::OEMCodepage, false);
        b.boolean("OpenAfterExport", &T::OpenAfterExport, &T::OpenAfterExport, false);
        b.boolean("DeleteEmptyColumns", &T::DeleteEmptyColumns, &T::DeleteEmptyColumns, true);
        return i;
    }();
    return info;
}
