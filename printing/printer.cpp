/*
 * Prints through a CUPS queue by drawing pages into a PDF and handing that document to the server.
 * InitPrinter reads the queue's papers, margins, sources, default sides and resolution once.
 * SetPaper and SetPaperForPrint keep the current paper and the queue options for the pages that
 * follow. StartJob opens a Document (a temporary PDF, or the operator's output file).
 * StartPrintPage starts the painter or a new page, and submits the pages so far as a separate job
 * whenever the options changed. EndJob submits or commits the document, AbortJob cancels every job
 * handed over, and raw jobs buffer bytes and send them unconverted.
 */
#include "printing/printer.h"

#include "core/exception.h"
#include "core/paper.h"
#include "platform/output_file.h"
#include "printing/cups_library.h"
#include "printing/print_document_canvas.h"
#include "resources/resources.h"

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>

#include <cmath>
#include <optional>

namespace {

// Used when the queue reports no positive default resolution.
constexpr int kFallbackDpi = 600;
// Paper source numbers of the platform for the sources the server names
// with a keyword; others are numbered from 256 in the order listed.
constexpr struct {
    const char* keyword;
    int number;
} kSources[] = {{"top", 1},      {"bottom", 2},     {"middle", 3},         {"manual", 4},
                {"envelope", 5}, {"tractor", 8},    {"large-capacity", 11}, {"main", 15}};
// Keywords not in kSources are numbered 256, 257 and on, in the order the queue lists them.
constexpr int kFirstUserBin = 256;

// A destination and its details, released together.
struct Dest {
    cups_dest_t* dest = nullptr;
    cups_dinfo_t* info = nullptr;

    // When the Cups() wrapper holds an error, no lookup is made and both pointers stay null, which
    // InitPrinter treats as failure; info is only fetched once a destination is found.
    explicit Dest(const QString& name)
    {
        if (!Cups().Error.isEmpty())
            return;
        dest = Cups().cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.toUtf8().constData(), nullptr);
        if (dest)
            info = Cups().cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    }
    ~Dest()
    {
        if (info)
            Cups().cupsFreeDestInfo(info);
        if (dest)
            Cups().cupsFreeDests(1, dest);
    }
    Dest(const Dest&) = delete;
    Dest& operator=(const Dest&) = delete;
};

QString serverError()
{
    // The wrapper's own error comes before the library's last error string.
    if (!Cups().Error.isEmpty())
        return Cups().Error;
    return QString::fromUtf8(Cups().cupsLastErrorString());
}

// A paper of the server in millimetres, and its unprintable edges.
struct Media {
    double width;
    double height;
    QMarginsF margins;
};
Media mediaOf(const cups_size_t& size)
{
    // Sizes of cups_size_t are in hundredths of a millimetre: a width of 21000 becomes 210 mm.
    return {size.width / 100.0, size.length / 100.0,
            QMarginsF(size.left / 100.0, size.top / 100.0, size.right / 100.0, size.bottom / 100.0)};
}

// Margins of a portrait paper printed turned: its left edge becomes the bottom.
QMarginsF turned(const QMarginsF& m)
{
    // The new left is the old top, the new top the old right, and so on: margins (1, 2, 3, 4)
    // become (2, 3, 4, 1).
    return QMarginsF(m.top(), m.right(), m.bottom(), m.left());
}

QByteArray sidesKeyword(int deviceDuplex)
{
    switch (deviceDuplex) {
    case ddSimplex:
        return QByteArrayLiteral("one-sided");
    case ddVertical:
        return QByteArrayLiteral("two-sided-long-edge");
    case ddHorizontal:
        return QByteArrayLiteral("two-sided-short-edge");
    // Other values give an empty keyword, which Submit leaves out of the job's options.
    default:
        return {};
    }
}

int deviceDuplexOf(const char* sides)
{
    // A null or unknown keyword counts as simplex.
    const QByteArray s(sides ? sides : "");
    if (s == "two-sided-long-edge")
        return ddVertical;
    if (s == "two-sided-short-edge")
        return ddHorizontal;
    return ddSimplex;
}

QPageLayout pageLayout(double width, double height)
{
    // The page is described upright and turned by the layout, so that a wide
    // sheet is not matched to the upright paper of the same size.
    const bool wide = width > height;
    // A 297 × 210 page becomes a 210 × 297 size with landscape orientation; ExactMatch keeps the
    // size as given rather than snapping it to a near standard size.
    const QSizeF upright = wide ? QSizeF(height, width) : QSizeF(width, height);
    return QPageLayout(QPageSize(upright, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       wide ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

} // namespace

// One document being drawn: a PDF at the printer's resolution, written to a
// temporary file for the server, or to the output file chosen by the operator.
struct TfrxPrinter::Document {
    QTemporaryFile temporary;
    std::unique_ptr<OutputFile> output;
    std::unique_ptr<QPdfWriter> writer;
    QPainter painter;
    std::unique_ptr<PrintDocumentCanvas> device;
    std::unique_ptr<TfrxPrinterCanvas> canvas;
    // The queue options the whole document is submitted with, taken from pending_ when it opens.
    JobOptions options;
    // Counts StartPrintPage calls; a document with none is never submitted or committed.
    int pages = 0;
    // Set by SetPaperForPrint when options change after pages were drawn; acted on at the next
    // StartPrintPage.
    bool splitPending = false;
    // The layout and margins the next page gets; SetPaperForPrint updates them.
    QPageLayout nextLayout;
    QMarginsF nextMargins;
};

TfrxPrinter::TfrxPrinter(QString name, QString port) : TfrxCustomPrinter(std::move(name), std::move(port)) {}

TfrxPrinter::~TfrxPrinter()
{
    // An unfinished document is discarded, not submitted, and an output file is cancelled.
    if (document_)
        CloseDocument(false);
}

void TfrxPrinter::InitPrinter()
{
    // A failed attempt leaves initialized_ false and initError_ set, so a later call tries again.
    if (initialized_)
        return;
    Dest d(name_);
    if (!d.dest || !d.info) {
        initError_ = serverError();
        return;
    }
    ResetLists();
    paperMargins_.clear();
    binKeywords_.clear();

    const int mediaCount = Cups().cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, d.dest, d.info, 0);
    for (int i = 0; i < mediaCount; ++i) {
        cups_size_t size;
        if (!Cups().cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, d.dest, d.info, i, 0, &size))
            continue;
        const Media media = mediaOf(size);
        const int number = PaperBySize(media.width, media.height);
        // A paper outside the table is reached as a custom size; borderless
        // and other variants of one size are listed once.
        if (number == PaperCustom || paperMargins_.count(number))
            continue;
        const char* localized = Cups().cupsLocalizeDestMedia(CUPS_HTTP_DEFAULT, d.dest, d.info, 0, &size);
        const PaperSize* entry = FindPaper(number);
        // The server's localized name is preferred; otherwise the table's name for that number is
        // used.
        papers_.Add(localized && *localized ? QString::fromUtf8(localized) : entry->Name(), number);
        paperMargins_[number] = media.margins;
    }
    // A queue that names no paper takes any: what it receives is a PDF page
    // of the exact size.
    if (papers_.Count() == 1)
        for (const PaperSize& paper : PaperSizes())
            papers_.Add(paper.Name(), paper.number);

    // The queue's own default by name first: the library's pick of a default
    // without one can be another paper of the list.
    cups_size_t defaultSize;
    // Lookup order: the queue's own media option, then the IPP default attribute, each resolved by
    // name; then the library's default; last A4 at 210 × 297 with no margins.
    const char* media = Cups().cupsGetOption("media", d.dest->num_options, d.dest->options);
    if (!media)
        if (ipp_attribute_t* attr = Cups().cupsFindDestDefault(CUPS_HTTP_DEFAULT, d.dest, d.info, "media"))
            media = Cups().ippGetString(attr, 0, nullptr);
    bool haveDefault =
        media && Cups().cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, d.dest, d.info, media, 0, &defaultSize);
    if (!haveDefault)
        haveDefault = Cups().cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, d.dest, d.info, 0, &defaultSize);
    if (haveDefault) {
        const Media media = mediaOf(defaultSize);
        // This can be PaperCustom when the default size is not in the table; its width and height
        // are still kept.
        defaultPaper_ = PaperBySize(media.width, media.height);
        defaultPaperWidth_ = media.width;
        defaultPaperHeight_ = media.height;
        defaultMargins_ = media.margins;
    } else {
        defaultPaper_ = PaperA4;
        defaultPaperWidth_ = 210;
        defaultPaperHeight_ = 297;
        defaultMargins_ = QMarginsF();
    }
    // A default paper that no media entry listed still gets margins.
    if (defaultPaper_ != PaperCustom && !paperMargins_.count(defaultPaper_))
        paperMargins_[defaultPaper_] = defaultMargins_;

    // Worked example: sources auto, tray-1, top, tray-2 give auto skipped, tray-1 as 256, top as 1
    // and tray-2 as 257; only keywords that took a user number advance the counter.
    if (ipp_attribute_t* sources = Cups().cupsFindDestSupported(CUPS_HTTP_DEFAULT, d.dest, d.info, "media-source")) {
        int user = kFirstUserBin;
        for (int i = 0; i < Cups().ippGetCount(sources); ++i) {
            const QByteArray keyword(Cups().ippGetString(sources, i, nullptr));
            if (keyword.isEmpty() || keyword == "auto")
                continue;
            int number = user;
            for (const auto& s : kSources)
                if (keyword == s.keyword)
                    number = s.number;
            if (number == user)
                ++user;
            // A keyword the queue lists twice keeps its first number.
            if (binKeywords_.count(number))
                continue;
            binKeywords_[number] = keyword;
            bins_.Add(QString::fromUtf8(keyword), number);
        }
    }
    defaultBin_ = BinAuto;
    // The default source keyword is matched back to its number; without a match the bin stays
    // BinAuto.
    if (ipp_attribute_t* source = Cups().cupsFindDestDefault(CUPS_HTTP_DEFAULT, d.dest, d.info, "media-source"))
        for (const auto& [number, keyword] : binKeywords_)
            if (keyword == Cups().ippGetString(source, 0, nullptr))
                defaultBin_ = number;

    // Same order as for media: the queue's option, then the IPP default.
    const char* sides = Cups().cupsGetOption("sides", d.dest->num_options, d.dest->options);
    if (!sides)
        if (ipp_attribute_t* attr = Cups().cupsFindDestDefault(CUPS_HTTP_DEFAULT, d.dest, d.info, "sides"))
            sides = Cups().ippGetString(attr, 0, nullptr);
    defaultDuplex_ = deviceDuplexOf(sides);

    int dpi = kFallbackDpi;
    if (ipp_attribute_t* res = Cups().cupsFindDestDefault(CUPS_HTTP_DEFAULT, d.dest, d.info, "printer-resolution")) {
        int y = 0;
        ipp_res_t units = IPP_RES_PER_INCH;
        const int x = Cups().ippGetResolution(res, 0, &y, &units);
        // Per-centimetre resolutions are converted: 236 per cm × 2.54 = 599.44, rounded to 599.
        const int perInch = units == IPP_RES_PER_CM ? int(std::lround(x * 2.54)) : x;
        if (perInch > 0)
            dpi = perInch;
    }
    // The PDF the server receives has one resolution for both axes.
    dpi_ = {dpi, dpi};

    defaultOrientation_ = poPortrait;
    orientation_ = poPortrait;
    SetPaper(defaultPaper_, defaultPaperWidth_, defaultPaperHeight_, poPortrait);
    // -1 means no override: SetPaperForPrint then uses the job's bin and duplex.
    Bin = -1;
    Duplex = -1;
    initialized_ = true;
}

bool TfrxPrinter::SetPaper(int paper, double width, double height, TPrinterOrientation orientation)
{
    QMarginsF margins;
    const auto size = PaperDimensions(paper);
    // A paper number the table does not know (one another machine's printer
    // offered, kept in a report file with its size) prints as a custom size
    // of that size, as on the virtual printer, rather than on whatever paper
    // the page before had.
    if (paper != PaperCustom && !size && width > 0 && height > 0)
        paper = PaperCustom;
    if (paper == PaperCustom) {
        // The negated test also rejects NaN; custom sizes borrow the A4 margins, or the default
        // margins, and are not swapped for landscape.
        if (!(width > 0 && height > 0 && std::isfinite(width) && std::isfinite(height)))
            return false;
        margins = paperMargins_.count(PaperA4) ? paperMargins_.at(PaperA4) : defaultMargins_;
    } else {
        // On false the printer's paper state is left unchanged.
        if (!size)
            return false;
        width = size->width;
        height = size->height;
        margins = paperMargins_.count(paper) ? paperMargins_.at(paper) : defaultMargins_;
        // Table sizes are swapped for landscape: A4 becomes 297 × 210.
        if (orientation == poLandscape)
            std::swap(width, height);
    }
    // Margins are turned for every landscape paper, custom or not.
    if (orientation == poLandscape)
        margins = turned(margins);
    paper_ = paper;
    paperWidth_ = width;
    paperHeight_ = height;
    orientation_ = orientation;
    leftMargin_ = margins.left();
    topMargin_ = margins.top();
    rightMargin_ = margins.right();
    bottomMargin_ = margins.bottom();
    return true;
}

bool TfrxPrinter::SetPaperView(int paper, double width, double height, TPrinterOrientation orientation)
{
    // Here the view and the print paper are set the same way.
    return SetPaper(paper, width, height, orientation);
}

bool TfrxPrinter::SetPaperForPrint(int paper, double width, double height, TPrinterOrientation orientation, int bin,
                                   int duplex, int copies)
{
    if (!SetPaper(paper, width, height, orientation))
        return false;
    // BinAuto takes the Bin override when set, otherwise the queue's default source.
    if (bin == BinAuto)
        bin = Bin != -1 ? Bin : defaultBin_;
    // Worked trace: duplex 1 gives device 2; duplex 3 gives 4, which falls back to ddSimplex; a
    // Duplex override replaces the derived value.
    int device = duplex > 0 ? duplex + 1 : 0;
    if (Duplex != -1)
        device = Duplex;
    if (device == 4)
        device = ddSimplex;
    JobOptions options;
    // A bin without a keyword, including BinAuto itself, sends no media-source.
    options.mediaSource = binKeywords_.count(bin) ? binKeywords_.at(bin) : QByteArray();
    // Simplex is asked for by name: left out, a queue that duplexes by
    // default would print both sides.
    options.sides = sidesKeyword(device);
    options.copies = std::max(1, copies);
    // The next OpenDocument takes these options.
    pending_ = options;
    if (document_) {
        document_->nextLayout = pageLayout(paperWidth_, paperHeight_);
        document_->nextMargins = QMarginsF(leftMargin_, topMargin_, rightMargin_, bottomMargin_);
        // The document splits only when pages are already drawn and the options differ; a document
        // written to a file is never split.
        if (document_->pages > 0 && !(options == document_->options) && FileName.isEmpty())
            document_->splitPending = true;
    }
    return true;
}

void TfrxPrinter::OpenDocument()
{
    auto doc = std::make_unique<Document>();
    QIODevice* target = nullptr;
    if (!FileName.isEmpty()) {
        doc->output = std::make_unique<OutputFile>(FileName);
        // An output file that cannot be opened throws before any document exists.
        if (!doc->output->Open())
            throw Exception(Resources().Get(QStringLiteral("clCantOpenFile")).arg(FileName, doc->output->ErrorString()));
        target = &doc->output->Device();
    } else {
        // QTemporaryFile replaces the XXXXXX with unique characters; the file is removed when the
        // Document is destroyed.
        doc->temporary.setFileTemplate(QDir::tempPath() + QStringLiteral("/frXXXXXX.pdf"));
        if (!doc->temporary.open())
            throw Exception(Resources().Get(QStringLiteral("clCantCreateTemp")).arg(doc->temporary.errorString()));
        target = &doc->temporary;
    }
    doc->writer = std::make_unique<QPdfWriter>(target);
    // One resolution serves both axes, as InitPrinter sets them equal.
    doc->writer->setResolution(dpi_.x());
    doc->writer->setTitle(Title);
    doc->writer->setCreator(QStringLiteral("vantor-protocol"));
    doc->nextLayout = pageLayout(paperWidth_, paperHeight_);
    doc->nextMargins = QMarginsF(leftMargin_, topMargin_, rightMargin_, bottomMargin_);
    doc->writer->setPageLayout(doc->nextLayout);
    doc->options = pending_;
    document_ = std::move(doc);
}

void TfrxPrinter::CloseDocument(bool submit)
{
    // document_ is emptied first, so it is null even when Commit or Submit throws below.
    std::unique_ptr<Document> doc = std::move(document_);
    if (doc->painter.isActive())
        doc->painter.end();
    // Ending the painter and destroying the writer finish the PDF before the file is used.
    doc->writer.reset();
    // Without submit, or with no pages drawn, nothing reaches the server and an output file is
    // cancelled.
    if (!submit || doc->pages == 0) {
        if (doc->output)
            doc->output->Cancel();
        return;
    }
    if (doc->output) {
        if (!doc->output->Commit())
            throw Exception(Resources().Get(QStringLiteral("clCantWriteFile")).arg(FileName, doc->output->ErrorString()));
        return;
    }
    // The temporary PDF is read back whole from its start.
    doc->temporary.seek(0);
    Submit(doc->temporary.readAll(), CUPS_FORMAT_PDF, doc->options);
}

void TfrxPrinter::Submit(const QByteArray& data, const char* format, const JobOptions& options)
{
    // With the wrapper in error, no job is created at all.
    if (!Cups().Error.isEmpty())
        throw Exception(Resources().Get(QStringLiteral("clPrinterRejectedJob")).arg(name_, Cups().Error));
    cups_option_t* opts = nullptr;
    int count = 0;
    // Copies go only above 1; sides and media-source only when not empty.
    if (options.copies > 1)
        count = Cups().cupsAddOption("copies", QByteArray::number(options.copies).constData(), count, &opts);
    if (!options.sides.isEmpty())
        count = Cups().cupsAddOption("sides", options.sides.constData(), count, &opts);
    if (!options.mediaSource.isEmpty())
        count = Cups().cupsAddOption("media-source", options.mediaSource.constData(), count, &opts);
    const QByteArray name = name_.toUtf8();
    const QByteArray title = (Title.isEmpty() ? QStringLiteral("Reduduz Report Document") : Title).toUtf8();
    const int job = Cups().cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), title.constData(), count, opts);
    // The options are freed as soon as the job exists.
    Cups().cupsFreeOptions(count, opts);
    const auto refused = [&](const QString& why) {
        return Exception(Resources().Get(QStringLiteral("clPrinterRejectedJob")).arg(name_, why));
    };
    // A job number of 0 means the server created no job.
    if (job == 0)
        throw refused(serverError());
    // The final 1 marks this document as the job's last.
    if (Cups().cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), job, title.constData(), format, 1) !=
        HTTP_STATUS_CONTINUE) {
        const QString why = serverError();
        Cups().cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        throw refused(why);
    }
    // Data goes in 64 KiB chunks: 150 KiB is sent as 64, 64 and 22.
    constexpr qsizetype kChunk = 64 * 1024;
    for (qsizetype at = 0; at < data.size(); at += kChunk) {
        if (Cups().cupsWriteRequestData(CUPS_HTTP_DEFAULT, data.constData() + at,
                                        size_t(std::min(kChunk, data.size() - at))) !=
            HTTP_STATUS_CONTINUE) {
            const QString why = serverError();
            // On a failed write the document is finished and the job cancelled, so a partial PDF
            // does not print.
            Cups().cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData());
            Cups().cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
            throw refused(why);
        }
    }
    // Any status above IPP_STATUS_OK_EVENTS_COMPLETE counts as a refusal.
    if (Cups().cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData()) > IPP_STATUS_OK_EVENTS_COMPLETE) {
        const QString why = serverError();
        Cups().cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        throw refused(why);
    }
    // Remembered so that AbortJob can cancel every part of the job.
    submitted_.push_back(job);
}

void TfrxPrinter::StartJob()
{
    // A leftover document is dropped unsent; submitted_ is cleared so an abort cancels only this
    // job's parts.
    if (document_)
        CloseDocument(false);
    submitted_.clear();
    printing_ = true;
    OpenDocument();
}

void TfrxPrinter::StartPrintPage()
{
    // Thrown when no StartJob opened a document.
    if (!document_)
        throw Exception(QStringLiteral("Printer selected is not valid"));
    Document* doc = document_.get();
    if (doc->splitPending) {
        // The pages that follow need other queue options (paper source,
        // sides, copies): what was drawn so far goes as a job of its own.
        CloseDocument(true);
        OpenDocument();
        doc = document_.get();
    }
    if (!doc->painter.isActive()) {
        // The layout is set before begin, because begin starts the first page.
        doc->writer->setPageLayout(doc->nextLayout);
        if (!doc->painter.begin(doc->writer.get()))
            throw Exception(Resources().Get(QStringLiteral("clCantStartPrintDoc")));
        doc->device = std::make_unique<PrintDocumentCanvas>(doc->painter, dpi_.x(), dpi_.y());
        doc->canvas = std::make_unique<TfrxPrinterCanvas>(*doc->device);
    } else {
        // Later pages set their layout before newPage, so each page can have its own size.
        doc->writer->setPageLayout(doc->nextLayout);
        doc->writer->newPage();
    }
    // Pages are drawn from the corner of the printable area, as on any
    // printer; the PDF page starts at the paper's corner, so the origin
    // moves in by the unprintable margins once, here.
    doc->painter.resetTransform();
    // The reset transform and disabled clipping keep nothing from the page before.
    doc->painter.setClipping(false);
    // Worked numbers: a 4.23 mm left margin at 600 dpi moves the origin by 4.23 × 600 / 25.4 ≈
    // 99.9 device units.
    doc->painter.translate(doc->nextMargins.left() * dpi_.x() / 25.4, doc->nextMargins.top() * dpi_.y() / 25.4);
    ++doc->pages;
}

// Nothing to do: a page ends at the next newPage or when the painter ends.
void TfrxPrinter::EndPrintPage() {}

TfrxPrinterCanvas& TfrxPrinter::PrinterCanvas()
{
    // Callers get an Exception rather than a canvas outside a started page.
    if (!document_ || !document_->canvas)
        throw Exception(QStringLiteral("Printer selected is not valid"));
    return *document_->canvas;
}

void TfrxPrinter::EndJob()
{
    printing_ = false;
    // The bin and duplex overrides last one job.
    Bin = -1;
    Duplex = -1;
    if (document_)
        CloseDocument(true);
}

void TfrxPrinter::AbortJob()
{
    if (document_)
        CloseDocument(false);
    // Parts handed over already are taken back, so an aborted job prints nothing.
    const QByteArray name = name_.toUtf8();
    // Jobs already handed to the server are cancelled as well, including parts sent earlier by a
    // split.
    for (int job : submitted_)
        Cups().cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
    submitted_.clear();
    printing_ = false;
    Bin = -1;
    Duplex = -1;
}

void TfrxPrinter::StartRawJob()
{
    // Raw bytes are buffered in memory until EndRawJob.
    raw_.clear();
    rawOpen_ = true;
    submitted_.clear();
}

void TfrxPrinter::WriteRaw(const QByteArray& data)
{
    // Writing without StartRawJob throws.
    if (!rawOpen_)
        throw Exception(QStringLiteral("Printer selected is not valid"));
    raw_.append(data);
}

void TfrxPrinter::EndRawJob()
{
    if (!rawOpen_)
        return;
    // The open flag and the buffer are cleared before sending, so a failure leaves no raw job open
    // and a second EndRawJob does nothing.
    rawOpen_ = false;
    const QByteArray data = std::exchange(raw_, QByteArray());
    if (!FileName.isEmpty()) {
        OutputFile file(FileName);
        // A failed open, a short write or a failed commit all throw clCantWriteFile.
        if (!file.Open() || file.Device().write(data) != data.size() || !file.Commit())
            throw Exception(Resources().Get(QStringLiteral("clCantWriteFile")).arg(FileName, file.ErrorString()));
        return;
    }
    // Raw data is sent with default options: no copies, sides or media-source.
    Submit(data, CUPS_FORMAT_RAW, JobOptions{});
}
