/*
 * Objects of every page are gathered into an export matrix and written out once, at the end of the
 * export. StartExport configures the matrix from the filter's options and opens the output. The
 * first page supplies the margins and orientation for the page set-up, every component is placed,
 * and every page is appended. EndExport builds the matrix, has WriteXlsxWorkbook write a temporary
 * file and copies that file into the output. EndExport takes over the matrix and the output, so a
 * second call returns at once.
 */
#include "export/xls/xls_export.h"

#include "core/exception.h"
#include "export/matrix/ie_matrix.h"
#include "export/xls/xlsx_workbook.h"
#include "platform/temp_file.h"
#include "report/memo_view.h"
#include "report/report.h"
#include "report/view.h"
#include "resources/resources.h"

#include <QFile>
#include <QIODevice>

#include <utility>

namespace {

// The workbook library writes files only: the finished workbook is copied
// into the export's output.
void copyInto(const QString& path, QIODevice& out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot read the workbook \"%1\": %2").arg(path, file.errorString()));
    while (!file.atEnd()) {
        // Reads in 64 KiB chunks, so the workbook is never held whole in memory.
        const QByteArray chunk = file.read(1 << 16);
        // An empty chunk counts as a failure only when the file reports an error.
        if (chunk.isEmpty() && file.error() != QFileDevice::NoError)
            throw Exception(QStringLiteral("Cannot read the workbook \"%1\": %2").arg(path, file.errorString()));
        // A short write means the output did not take everything, and it raises.
        if (out.write(chunk) != chunk.size())
            throw Exception(QStringLiteral("Cannot write the workbook: %1").arg(out.errorString()));
    }
}

// Removes the file when it leaves scope, so the temporary workbook also goes when writing or
// copying throws.
struct RemovedFile {
    QString path;
    ~RemovedFile() { QFile::remove(path); }
};

} // namespace

TfrxXLSExport::TfrxXLSExport(TfrxComponent* owner, bool unregistered) : TfrxCustomExportFilter(owner, unregistered)
{
    FileExtension = Resources().Get(QStringLiteral("8010"));
    FileFilter = Resources().Get(QStringLiteral("8009"));
}

TfrxXLSExport::~TfrxXLSExport() = default;

QString TfrxXLSExport::ExportDescription() const
{
    return Resources().Get(QStringLiteral("XlsOLEexport"));
}

bool TfrxXLSExport::StartExport()
{
    if (!PrepareFileName())
        return false;
    // Reset here so that a filter used again takes its margins from the new export's first page.
    firstPage_ = true;
    matrix_ = std::make_unique<TfrxIEMatrix>();
    matrix_->DotMatrixFonts = Report && Report->DotMatrixReport;
    matrix_->ShowProgress = ShowProgress;
    matrix_->MaxRowHeight = 537.835;
    matrix_->PageBackgroundAsPicture = false;
    // The page background is exported only when both Background and EmptyLines are set.
    matrix_->PageBackground = Background && EmptyLines;
    matrix_->MergeTolerance = Wysiwyg ? 0.5 : 10;
    matrix_->RotatedAsPicture = false;
    matrix_->StripMarkup = true;
    matrix_->KeepEmptyRows = EmptyLines;
    matrix_->VectorPictures = ExportEMF;
    out_ = &BeginOutput();
    return true;
}

void TfrxXLSExport::StartExportPage(TfrxReportPage* page, int /*index*/)
{
    // Only the first exported page sets up the sheet.
    if (!firstPage_)
        return;
    firstPage_ = false;
    // A 10 mm margin is stored as 26, which the workbook writer divides by 72, giving about 0.36
    // inches.
    setup_.Left = page->LeftMargin * 2.6;
    setup_.Top = page->TopMargin * 2.6;
    setup_.Right = page->RightMargin * 2.6;
    setup_.Bottom = page->BottomMargin * 2.6;
    setup_.Orientation = page->Orientation();
}

void TfrxXLSExport::ExportComponent(TfrxComponent* component)
{
    // Positions on every page count from the merge tolerance instead of the
    // top margin, so each page begins with the same thin gap.
    if (auto* page = ClassCast<TfrxReportPage>(component->Page()))
        page->SetTop(matrix_->MergeTolerance);
    auto* view = ClassCast<TfrxView>(component);
    // Objects named "_pagebackground" never reach the matrix.
    if (!view || view->Name() == QLatin1String("_pagebackground"))
        return;
    // Non-printable views need ExportNotPrintable, and anything other than a memo needs
    // ExportPictures.
    if ((view->Printable || ExportNotPrintable) && (ClassCast<TfrxCustomMemoView>(view) || ExportPictures))
        matrix_->PlaceObject(view);
}

void TfrxXLSExport::EndExportPage(TfrxReportPage* page, int index)
{
    matrix_->AppendPage(page->Orientation(), page->MirrorMargins, index, page->BottomMargin, page->RightMargin,
                        page->TopMargin, page->LeftMargin, page->Height(), page->Width());
}

void TfrxXLSExport::EndExport()
{
    // Both are taken out before the checks, so a cancelled or failed export still leaves the
    // filter cleared.
    std::unique_ptr<TfrxIEMatrix> matrix = std::move(matrix_);
    QIODevice* out = std::exchange(out_, nullptr);
    if (Cancelled() || !matrix || !out)
        return;
    matrix->Build();
    const RemovedFile workbook{createTempFile(Report ? Report->EngineOptions().TempDir : QString())};
    WriteXlsxWorkbook(*this, *matrix, setup_, workbook.path);
    copyInto(workbook.path, *out);
}

const ClassInfo& TfrxXLSExport::staticClassInfo()
{
    using T = TfrxXLSExport;
    // Built once, on first use, registering the persisted properties under their stored names.
    static const ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TfrxXLSExport"), &TfrxCustomExportFilter::staticClassInfo(),
                    [](Persistent* owner) { return new TfrxXLSExport(ClassCast<TfrxComponent>(owner)); });
        PropertyBuilder<T> b(i);
        b.boolean("ExportEMF", &T::ExportEMF, &T::ExportEMF, true);
        b.boolean("ExportStyles", &T::ExportStyles, &T::ExportStyles, true);
        b.boolean("ExportPictures", &T::ExportPictures, &T::ExportPictures, true);
        b.boolean("MergeCells", &T::MergeCells, &T::MergeCells, true);
        b.boolean("OpenExcelAfterExport", &T::OpenExcelAfterExport, &T::OpenExcelAfterExport, false);
        b.boolean("Wysiwyg", &T::Wysiwyg, &T::Wysiwyg, true);
        b.boolean("AsText", &T::AsText, &T::AsText, false);
        b.boolean("Background", &T::Background, &T::Background, true);
        b.boolean("FastExport", &T::FastExport, &T::FastExport, true);
        b.boolean("PageBreaks", &T::PageBreaks, &T::PageBreaks, true);
        b.boolean("EmptyLines", &T::EmptyLines, &T::EmptyLines, true);
        b.boolean("SuppressPageHeadersFooters", &T::SuppressPageHeadersFooters, &T::SuppressPageHeadersFooters, false);
        b.boolean("TruncateLongTexts", &T::TruncateLongTexts, &T::TruncateLongTexts, true);
        b.boolean("GridLines", &T::GridLines, &T::GridLines, true);
        return i;
    }();
    return info;
}
