/*
 * Exports a report to an OpenDocument spreadsheet or text package. StartExport makes a fresh
 * export matrix and opens the output; each exported component is placed in the matrix, and the
 * first page's components are also painted at a fifth of their size onto a thumbnail.
 * EndExportPage appends each page to the matrix, and EndExport builds it and calls writePackage,
 * which writes the thumbnail, styles.xml, content.xml with its pictures, the manifest, the
 * mimetype and meta.xml into a temporary folder and zips that folder onto the output. The
 * spreadsheet and text subclasses only choose the kind and the resource keys of their names.
 */
#include "export/odf/odf_export.h"

#include "core/date_time.h"
#include "core/exception.h"
#include "core/rounding.h"
#include "export/image/jpeg_writer.h"
#include "export/matrix/ie_matrix.h"
#include "export/odf/odf_package.h"
#include "export/odf/zip_archive.h"
#include "platform/painter_canvas.h"
#include "platform/temp_file.h"
#include "report/picture_view.h"
#include "report/report.h"
#include "report/report_page.h"
#include "resources/resources.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>

#include <utility>

namespace {

// What the JPEG library uses when nobody sets a quality.
constexpr int kThumbnailQuality = 75;

// A failure to open, to write every byte or to flush throws, naming the file and the device's
// error text, so the package is not zipped with a short file.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        throw Exception(QStringLiteral("Cannot write \"%1\" of the OpenDocument package: %2")
                            .arg(path, file.errorString()));
    }
}

// The folder the package is put together in, removed with everything in it
// on every way out.
class PackageFolder {
public:
    PackageFolder()
    {
        // A unique name of our temporary files, taken for a folder.
        path_ = createTempFile(QString());
        QFile::remove(path_);
        QDir dir;
        // mkpath makes the package folder together with each subfolder; if any of the three fails,
        // the constructor throws.
        if (!dir.mkpath(path_ + QStringLiteral("/Pictures")) || !dir.mkpath(path_ + QStringLiteral("/Thumbnails")) ||
            !dir.mkpath(path_ + QStringLiteral("/META-INF")))
            throw Exception(QStringLiteral("Cannot make the folder \"%1\" for the OpenDocument package").arg(path_));
    }
    ~PackageFolder() { QDir(path_).removeRecursively(); }
    // Not copyable, so only one object removes the folder.
    PackageFolder(const PackageFolder&) = delete;
    PackageFolder& operator=(const PackageFolder&) = delete;

    const QString& Path() const { return path_; }
    void Write(const QString& name, const QByteArray& bytes) const { writeFile(path_ + QLatin1Char('/') + name, bytes); }

private:
    QString path_;
};

// The creation date of the meta data: SOURCE_DATE_EPOCH (in UTC) when set,
// so that the same input makes the same package.
QDateTime creationDate(double creationTime)
{
    // A variable that is missing or not a whole number leaves ok false and falls back to the
    // report's creation time.
    bool ok = false;
    const qint64 seconds = qgetenv("SOURCE_DATE_EPOCH").toLongLong(&ok);
    if (ok)
        return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    // A creation time DecodeDateTime rejects with an Exception gives the current time; a decoded
    // time is taken as local time.
    try {
        const DateTimeParts p = DecodeDateTime(creationTime);
        return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second));
    } catch (const Exception&) {
        return QDateTime::currentDateTime();
    }
}

}  // namespace

TfrxODFExport::TfrxODFExport(TfrxComponent* owner, bool unregistered) : TfrxCustomExportFilter(owner, unregistered) {}

// Reads the file filter, extension and dialog caption from the resources by the given keys; the
// description key is kept for ExportDescription.
TfrxODFExport::TfrxODFExport(TfrxComponent* owner, bool unregistered, OdfKind kind, const char* descriptionKey,
                             const char* filterKey, const char* extensionKey)
    : TfrxCustomExportFilter(owner, unregistered), kind_(kind), descriptionKey_(QString::fromLatin1(descriptionKey))
{
    FileFilter = Resources().Get(QString::fromLatin1(filterKey));
    FileExtension = Resources().Get(QString::fromLatin1(extensionKey));
    DialogCaption = Resources().Get(descriptionKey_);
}

TfrxODFExport::~TfrxODFExport() = default;

// This word ends the media type in the mimetype file and is handed to the manifest.
QString TfrxODFExport::Kind() const
{
    return kind_ == OdfKind::Text ? QStringLiteral("text") : QStringLiteral("spreadsheet");
}

QString TfrxODFExport::ExportDescription() const
{
    // An empty key gives an empty description rather than a resource lookup.
    return descriptionKey_.isEmpty() ? QString() : Resources().Get(descriptionKey_);
}

bool TfrxODFExport::StartExport()
{
    // No file name, no export: nothing is set up and false goes back.
    if (!PrepareFileName())
        return false;
    // Each export starts over: the first page feeds the thumbnail again and a new matrix replaces
    // the last one.
    firstPage_ = true;
    thumbnail_ = QImage();
    matrix_ = std::make_unique<TfrxIEMatrix>();
    matrix_->ShowProgress = false;
    matrix_->RotatedAsPicture = false;
    // The page's fill covers every row of the page: with it placed no row
    // would ever be empty, and a continuous table could drop none.
    matrix_->PageBackground = Background && EmptyLines;
    matrix_->PageBackgroundAsPicture = false;
    matrix_->KeepEmptyRows = EmptyLines;
    matrix_->WrapText = false;
    matrix_->VectorPictures = true;
    matrix_->StripMarkup = false;
    // Wysiwyg uses the merge tolerance 0.5 instead of 10.
    matrix_->MergeTolerance = Wysiwyg ? 0.5 : 10;
    // The output stays open until EndExport takes it over.
    out_ = &BeginOutput();
    return true;
}

void TfrxODFExport::StartExportPage(TfrxReportPage* page, int /*index*/)
{
    // Only the first page sets the page layout of styles.xml and the thumbnail; later pages' sizes
    // and margins are not read here.
    if (!firstPage_)
        return;
    pageWidth_ = page->Width();
    pageHeight_ = page->Height();
    leftMargin_ = page->LeftMargin;
    rightMargin_ = page->RightMargin;
    topMargin_ = page->TopMargin;
    bottomMargin_ = page->BottomMargin;
    // A fifth of the page in each direction, rounded half to even and at least one pixel: a page
    // 794 pixels wide gives a thumbnail 159 wide.
    const int width = std::max(1, RoundHalfEvenToInt(pageWidth_ / 5));
    const int height = std::max(1, RoundHalfEvenToInt(pageHeight_ / 5));
    thumbnail_ = QImage(width, height, QImage::Format_RGB32);
    if (thumbnail_.isNull())
        throw Exception(QStringLiteral("Not enough memory for the thumbnail of a page of %1 × %2 pixels")
                            .arg(pageWidth_).arg(pageHeight_));
    thumbnail_.fill(Qt::white);
    // The painter stays open across the first page's ExportComponent calls and is released in
    // EndExportPage.
    thumbnailPainter_ = std::make_unique<QPainter>(&thumbnail_);
    thumbnailCanvas_ = std::make_unique<PainterCanvas>(*thumbnailPainter_, 96, 96);
}

void TfrxODFExport::ExportComponent(TfrxComponent* component)
{
    auto* view = ClassCast<TfrxView>(component);
    // Components that are not views are ignored; non-printable views only go out with
    // ExportNotPrintable.
    if (!view || !(ExportNotPrintable || view->Printable))
        return;
    // The page background goes out only with Background on, and not when it is a picture view with
    // an empty picture and no fill colour.
    if (view->Name() == QStringLiteral("_pagebackground")) {
        auto* background = ClassCast<TfrxPictureView>(view);
        if (!Background || (background && background->Picture().IsEmpty() && view->Color == clNone))
            return;
    }
    matrix_->PlaceObject(view);
    // Drawn at 0.2, the same fifth the thumbnail was sized by; on later pages only the matrix
    // receives the view.
    if (firstPage_ && thumbnailCanvas_)
        view->Draw(*thumbnailCanvas_, 0.2, 0.2, 0, 0);
}

void TfrxODFExport::EndExportPage(TfrxReportPage* page, int index)
{
    // Releasing the painter ends painting on the thumbnail, which writePackage encodes later.
    if (firstPage_) {
        thumbnailCanvas_.reset();
        thumbnailPainter_.reset();
        firstPage_ = false;
    }
    matrix_->AppendPage(page->Orientation(), page->MirrorMargins, index, page->BottomMargin, page->RightMargin,
                        page->TopMargin, page->LeftMargin, page->Height(), page->Width());
}

void TfrxODFExport::EndExport()
{
    // Also released here when the export ends before EndExportPage has closed the painter.
    thumbnailCanvas_.reset();
    thumbnailPainter_.reset();
    // The matrix and the target are done with on every way out.
    const std::unique_ptr<TfrxIEMatrix> matrix = std::move(matrix_);
    QIODevice* out = std::exchange(out_, nullptr);
    // A cancelled export writes nothing to the output, not even an empty package.
    if (Cancelled() || !matrix || !out)
        return;
    // The window that shows the pages' progress shows the tables' too; its
    // Cancel ends the document after the table being written.
    TfrxReport* report = ShowProgress ? Report : nullptr;
    struct Progress {
        TfrxReport* report;
        explicit Progress(TfrxReport* r) : report(r)
        {
            if (report && report->OnProgressStart)
                report->OnProgressStart(report, ptExporting, 0);
        }
        ~Progress()
        {
            if (report && report->OnProgressStop)
                report->OnProgressStop(report, ptExporting, 0);
        }
    } progress(report);
    // The matrix is built once all pages are in, before the writer walks it.
    matrix->Build();
    writePackage(*matrix, *out);
}

void TfrxODFExport::writePackage(TfrxIEMatrix& matrix, QIODevice& out)
{
    // Declared first, so the folder outlives every file written into it and the zip, and is
    // removed however writePackage ends.
    const PackageFolder folder;

    // No page exported, no thumbnail.
    if (!thumbnail_.isNull()) {
        QByteArray thumbnail;
        QBuffer buffer(&thumbnail);
        buffer.open(QIODevice::WriteOnly);
        WriteJpeg(buffer, PictureArea{thumbnail_, thumbnail_.rect()}, kThumbnailQuality);
        folder.Write(QStringLiteral("Thumbnails/thumbnail.jpg"), thumbnail);
    }

    // Page size and margins recorded from the first page.
    OdfPageLayout layout;
    layout.Width = pageWidth_;
    layout.Height = pageHeight_;
    layout.LeftMargin = leftMargin_;
    layout.RightMargin = rightMargin_;
    layout.TopMargin = topMargin_;
    layout.BottomMargin = bottomMargin_;
    folder.Write(QStringLiteral("styles.xml"), OdfStylesXml(layout, Language));

    OdfContentOptions options;
    options.Kind = kind_;
    options.SingleSheet = SingleSheet;
    options.ExportPageBreaks = ExportPageBreaks;
    options.PictureType = PictureType;
    options.TableName = Resources().Get(QStringLiteral("8322"));
    OdfContentWriter content(matrix, options);
    // Pictures land in the folder's Pictures subfolder under the path the writer chose.
    content.SavePicture = [&](const QString& path, const QByteArray& bytes) { folder.Write(path, bytes); };
    // The report's termination flag stops the writer between tables.
    content.Cancelled = [this] { return Report && Report->Terminated(); };
    int tables = 0;
    // Counts finished tables and reports the count as progress.
    content.OnTable = [&] {
        ++tables;
        if (ShowProgress && Report && Report->OnProgress)
            Report->OnProgress(Report, ptExporting, tables);
    };
    folder.Write(QStringLiteral("content.xml"), content.Write());

    // After content.Write, because the picture list is only filled while the content is written.
    folder.Write(QStringLiteral("META-INF/manifest.xml"), OdfManifestXml(Kind(), content.Pictures()));
    // For a text package this gives application/vnd.oasis.opendocument.text.
    folder.Write(QStringLiteral("mimetype"), "application/vnd.oasis.opendocument." + Kind().toLatin1());
    folder.Write(QStringLiteral("meta.xml"), OdfMetaXml(Creator, creationDate(CreationTime)));

    // Zips everything written into the folder onto the output.
    TfrxZipArchive zip;
    zip.AddFolder(folder.Path());
    zip.SaveToStream(out);
}

// Registers the published properties with their defaults and a factory making a filter owned by
// the given component; the two subclasses register with this class as their parent.
const ClassInfo& TfrxODFExport::staticClassInfo()
{
    using T = TfrxODFExport;
    static const ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TfrxODFExport"), &TfrxCustomExportFilter::staticClassInfo(),
                    [](Persistent* owner) { return new TfrxODFExport(ClassCast<TfrxComponent>(owner)); });
        PropertyBuilder<T> b(i);
        b.enumeration("PictureType", pictureTypeEnum(), &T::PictureType, &T::PictureType, gpPNG);
        b.boolean("ExportStyles", &T::ExportStyles, &T::ExportStyles, true);
        b.boolean("ExportPageBreaks", &T::ExportPageBreaks, &T::ExportPageBreaks, true);
        b.boolean("OpenAfterExport", &T::OpenAfterExport, &T::OpenAfterExport, false);
        b.boolean("Wysiwyg", &T::Wysiwyg, &T::Wysiwyg, true);
        b.boolean("Background", &T::Background, &T::Background, true);
        b.text("Creator", &T::Creator, &T::Creator);
        b.boolean("EmptyLines", &T::EmptyLines, &T::EmptyLines, true);
        b.boolean("SingleSheet", &T::SingleSheet, &T::SingleSheet, false);
        b.text("Language", &T::Language, &T::Language);
        b.boolean("SuppressPageHeadersFooters", &T::SuppressPageHeadersFooters, &T::SuppressPageHeadersFooters, false);
        return i;
    }();
    return info;
}

// A spreadsheet filter, told apart from the text one only by its kind and the keys of its
// description, file filter and extension.
TfrxODSExport::TfrxODSExport(TfrxComponent* owner, bool unregistered)
    : TfrxODFExport(owner, unregistered, OdfKind::Spreadsheet, "ODSExport", "ODSExportFilter", "8960")
{
}

const ClassInfo& TfrxODSExport::staticClassInfo()
{
    static const ClassInfo info(QStringLiteral("TfrxODSExport"), &TfrxODFExport::staticClassInfo(),
                                [](Persistent* owner) { return new TfrxODSExport(ClassCast<TfrxComponent>(owner)); });
    return info;
}

TfrxODTExport::TfrxODTExport(TfrxComponent* owner, bool unregistered)
    : TfrxODFExport(owner, unregistered, OdfKind::Text, "ODTExport", "ODTExportFilter", "8961")
{
}

const ClassInfo& TfrxODTExport::staticClassInfo()
{
    static const ClassInfo info(QStringLiteral("TfrxODTExport"), &TfrxODFExport::staticClassInfo(),
                                [](Persistent* owner) { return new TfrxODTExport(ClassCast<TfrxComponent>(owner)); });
    return info;
}
