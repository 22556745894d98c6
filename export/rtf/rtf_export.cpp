/*
 * Lays the exported pages onto an export matrix during the report pass, then writes the rich-text
 * document when the pass ends. StartExport creates the matrix and opens the output, so it has to
 * run before the other calls. ExportComponent sends page headers and footers to the matrix's bands
 * and other views to PlaceObject, and EndExportPage appends each page's paper and margins.
 * EndExport takes the matrix and the device, builds the matrix and hands both to WriteRtfDocument.
 */
#include "export/rtf/rtf_export.h"

#include "export/matrix/ie_matrix.h"
#include "report/bands.h"
#include "report/memo_view.h"
#include "report/report.h"
#include "report/report_options.h"
#include "report/report_page.h"
#include "report/view.h"
#include "resources/resources.h"

namespace {

// 1 January 1970 as a report date-time value.
constexpr double UnixEpochDays = 25569;
constexpr double SecondsPerDay = 86400;

} // namespace

TfrxRTFExport::TfrxRTFExport(TfrxComponent* owner, bool unregistered)
    : TfrxCustomExportFilter(owner, unregistered)
{
    FileExtension = Resources().Get(QStringLiteral("8505"));
    FileFilter = Resources().Get(QStringLiteral("8504"));
}

TfrxRTFExport::~TfrxRTFExport() = default;

QString TfrxRTFExport::ExportDescription() const
{
    return Resources().Get(QStringLiteral("RTFexport"));
}

bool TfrxRTFExport::StartExport()
{
    // When the file name cannot be prepared the export stops here, with no matrix made and no
    // output opened.
    if (!PrepareFileName())
        return false;
    // The document's header and footer hold one page header and one page
    // footer: those of the other pages would pile up in them.
    if (HeaderFooterMode == hfPrint)
        SuppressPageHeadersFooters = true;
    matrix_ = std::make_unique<TfrxIEMatrix>();
    TfrxIEMatrix& m = *matrix_;
    m.ShowProgress = false;
    m.MergeTolerance = Wysiwyg ? 0.5 : 10;
    m.RotatedAsPicture = true;
    // WriteRtfDocument expects the matrix's first entry to be a paper fill, so this setting must
    // stay on.
    m.PaperFill = true;
    m.PaperFillCropped = true;
    m.StripMarkup = false;
    m.PageBackgroundAsPicture = false;
    m.PageBackground = false;
    m.VectorPictures = PictureType != gpBMP;
    out_ = &BeginOutput();
    return true;
}

void TfrxRTFExport::ExportComponent(TfrxComponent* component)
{
    auto* view = ClassCast<TfrxView>(component);
    if (view && !ExportNotPrintable && !view->Printable)
        return;
    // The band tests come before the view test, so header and footer bands never reach
    // PlaceObject. Other views are placed only when pictures are exported or when the view is a
    // memo, so memo text is kept either way.
    if (ClassCast<TfrxPageHeader>(component))
        matrix_->SetHeaderBand(component);
    else if (ClassCast<TfrxPageFooter>(component))
        matrix_->SetFooterBand(component);
    else if (view && (ExportPictures || ClassCast<TfrxCustomMemoView>(view)))
        matrix_->PlaceObject(view);
}

void TfrxRTFExport::EndExportPage(TfrxReportPage* page, int index)
{
    // The margins go in the order AppendPage takes them: bottom, right, top, left, then height
    // before width.
    matrix_->AppendPage(page->Orientation(), page->MirrorMargins, index, page->BottomMargin, page->RightMargin,
                        page->TopMargin, page->LeftMargin, page->Height(), page->Width());
}

void TfrxRTFExport::EndExport()
{
    // The matrix is taken and the pointer cleared first, so a cancelled or repeated call writes
    // nothing. The matrix is also freed on every way out, including the exception WriteRtfDocument
    // raises when the device refuses bytes.
    std::unique_ptr<TfrxIEMatrix> matrix = std::move(matrix_);
    QIODevice* out = out_;
    out_ = nullptr;
    if (Cancelled() || !matrix || !out)
        return;
    matrix->Build();
    RtfDocumentOptions options;
    options.PictureType = PictureType;
    options.ExportPageBreaks = ExportPageBreaks;
    options.ExportPictures = ExportPictures;
    options.HeaderFooterMode = HeaderFooterMode;
    options.AutoSize = AutoSize;
    options.Title = Report ? Report->ReportOptions().Name : QString();
    options.Creator = Creator;
    options.CreationTime = CreationTime;
    // A build that must give the same bytes for the same input sets the
    // time of the files it makes; it is taken as UTC.
    bool epochSet = false;
    // An unset or unparsable variable leaves epochSet false and keeps the export's own time.
    // Example: 172800 seconds gives 25569 + 2 = 25571, which is 3 January 1970.
    const qint64 epoch = qEnvironmentVariable("SOURCE_DATE_EPOCH").toLongLong(&epochSet);
    if (epochSet)
        options.CreationTime = UnixEpochDays + double(epoch) / SecondsPerDay;
    WriteRtfDocument(*matrix, options, *out);
}

const ClassInfo& TfrxRTFExport::staticClassInfo()
{
    using T = TfrxRTFExport;
    static const ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TfrxRTFExport"), &TfrxCustomExportFilter::staticClassInfo(),
                    [](Persistent* owner) { return new TfrxRTFExport(ClassCast<TfrxComponent>(owner)); });
        PropertyBuilder<T> b(i);
        // The defaults given here match the initial values the header declares for this class's
        // own members; Creator is registered without one.
        b.enumeration("PictureType", pictureTypeEnum(), &T::PictureType, &T::PictureType, gpPNG);
        b.boolean("ExportPageBreaks", &T::ExportPageBreaks, &T::ExportPageBreaks, true);
        b.boolean("ExportPictures", &T::ExportPictures, &T::ExportPictures, true);
        b.boolean("OpenAfterExport", &T::OpenAfterExport, &T::OpenAfterExport, false);
        b.boolean("Wysiwyg", &T::Wysiwyg, &T::Wysiwyg, true);
        b.text("Creator", &T::Creator, &T::Creator);
        b.boolean("SuppressPageHeadersFooters", &T::SuppressPageHeadersFooters, &T::SuppressPageHeadersFooters, false);
        b.enumeration("HeaderFooterMode", headerFooterModeEnum(), &T::HeaderFooterMode, &T::HeaderFooterMode, hfText);
        b.boolean("AutoSize", &T::AutoSize, &T::AutoSize, false);
        return i;
    }();
    return info;
}
