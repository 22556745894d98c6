/*
 * Implements the report page: paper sides, orientation and margins held in millimetres, which are
 * converted to report pixels for the component's own Width and Height, plus column layout, band
 * alignment and the background picture. The setters for paper sides, paper size and orientation
 * each end in UpdateDimensions, which sets Width and Height to the full paper. AlignChildren
 * narrows the page to the printable area while bands are laid out, then restores the full size.
 * The background is a private picture view that is resized to the printable area on every draw.
 * staticClassInfo registers the properties a report file carries and routes paper, orientation,
 * column and page-count values through their setters.
 */
#include "report/report_page.h"

#include "core/number_text.h"
#include "core/paper.h"
#include "core/rounding.h"
#include "core/units.h"
#include "report/band.h"
#include "report/picture_view.h"
#include "report/view_alignment.h"

#include <cmath>
#include <utility>

namespace {

// Bands that span the whole printable width even when the page has columns.
bool spansAllColumns(const TfrxComponent* band)
{
    // Matching is by inherited class name, so subclasses of these bands also span all columns.
    for (const char* name : {"TfrxNullBand", "TfrxReportSummary", "TfrxPageHeader", "TfrxPageFooter",
                             "TfrxReportTitle", "TfrxOverlay"})
        if (band->InheritsFrom(QString::fromLatin1(name)))
            return true;
    return false;
}

} // namespace

const EnumInfo& printerOrientationEnum()
{
    static const EnumInfo e{QStringLiteral("TPrinterOrientation"),
                            {QStringLiteral("poPortrait"), QStringLiteral("poLandscape")}};
    return e;
}

const EnumInfo& duplexModeEnum()
{
    static const EnumInfo e{QStringLiteral("TfrxDuplexMode"),
                            {QStringLiteral("dmNone"), QStringLiteral("dmVertical"), QStringLiteral("dmHorizontal"),
                             QStringLiteral("dmSimplex")}};
    return e;
}

TfrxReportPage::TfrxReportPage(TfrxComponent* owner)
    : TfrxPage(owner), background_(std::make_unique<TfrxPictureView>(nullptr))
{
    // The view starts with no colour; DrawBackground copies the page's colour and frame into it
    // before each draw, and with KeepAspectRatio off the picture takes the shape of the printable
    // area.
    background_->Color = clNone;
    background_->KeepAspectRatio = false;
    // Width and Height start from whatever paper sides the members hold.
    UpdateDimensions();
}

TfrxReportPage::~TfrxReportPage() = default;

TPicture& TfrxReportPage::BackPicture()
{
    return background_->Picture();
}

const TPicture& TfrxReportPage::BackPicture() const
{
    return background_->Picture();
}

void TfrxReportPage::DrawBackground(Canvas& canvas, double scaleX, double scaleY, double offsetX, double offsetY,
                                    bool printing)
{
    // Nothing is drawn when the picture is hidden, or when printing and the picture is marked not
    // printable; previews still show it in that case.
    if (!BackPictureVisible || (printing && !BackPicturePrintable))
        return;
    background_->Color = Color;
    background_->Frame().Assign(frame_);
    // The view is sized to the paper minus its margins, converted from millimetres with fr01cm,
    // and placed by shifting the offset by the left and top margins in scaled units.
    background_->SetBounds(0, 0, (paperWidth_ - LeftMargin - RightMargin) * fr01cm,
                           (paperHeight_ - TopMargin - BottomMargin) * fr01cm);
    background_->IsPrinting = printing;
    background_->Draw(canvas, scaleX, scaleY, offsetX + LeftMargin * fr01cm * scaleX,
                      offsetY + TopMargin * fr01cm * scaleY);
    // IsPrinting is cleared again so that a later screen draw of the same view is not treated as
    // printing.
    background_->IsPrinting = false;
}

double TfrxReportPage::checkedMillimetres(double value)
{
    // A page has to convert to report pixels and back; what a report file
    // may carry beyond that is refused before it reaches the page.
    constexpr double limit = 1e6;
    // NaN and infinities fail isfinite; finite values up to 1e6 in magnitude pass, negatives
    // included, so -5 is accepted and 2e6 throws.
    if (!std::isfinite(value) || std::fabs(value) > limit)
        throw Exception(QStringLiteral("Paper size %1 mm is out of range").arg(value));
    return value;
}

void TfrxReportPage::SetOrientation(TPrinterOrientation value)
{
    // Values other than the two orientations are ignored and change nothing.
    if (value != poPortrait && value != poLandscape)
        return;
    // Switching rotates the sheet: portrait margins L10 R5 T20 B15 become landscape L20 R15 T5
    // B10, and switching back gives L10 R5 T20 B15 again. Setting the current orientation only
    // reruns UpdateDimensions.
    if (value != orientation_) {
        std::swap(paperWidth_, paperHeight_);
        const double left = LeftMargin, right = RightMargin, top = TopMargin, bottom = BottomMargin;
        if (value == poLandscape) {
            LeftMargin = top;
            RightMargin = bottom;
            TopMargin = right;
            BottomMargin = left;
        } else {
            LeftMargin = bottom;
            RightMargin = top;
            TopMargin = left;
            BottomMargin = right;
        }
    }
    orientation_ = value;
    UpdateDimensions();
}

void TfrxReportPage::SetPaperWidth(double value)
{
    // The value is rounded to eight decimals, and any named size is dropped because the sheet is
    // now custom.
    paperWidth_ = RoundToDecimals(checkedMillimetres(value), 8);
    paperSize_ = PaperCustom;
    UpdateDimensions();
}

void TfrxReportPage::SetPaperHeight(double value)
{
    paperHeight_ = RoundToDecimals(checkedMillimetres(value), 8);
    paperSize_ = PaperCustom;
    UpdateDimensions();
}

void TfrxReportPage::SetPaperSize(int value)
{
    paperSize_ = value;
    // Only sizes below PaperCustom that have a table entry change the sides, which are then turned
    // to match the current orientation; any other number is kept in paperSize_ and the sides stay
    // as they were.
    if (value < PaperCustom)
        if (const auto size = PaperDimensions(value)) {
            paperWidth_ = size->width;
            paperHeight_ = size->height;
            if (orientation_ == poLandscape)
                std::swap(paperWidth_, paperHeight_);
        }
    UpdateDimensions();
}

void TfrxReportPage::SetColumns(int value)
{
    columns_ = value;
    ColumnPositions.clear();
    // Zero or less empties the positions and leaves the previous ColumnWidth in place.
    if (value <= 0)
        return;
    // ColumnWidth is in millimetres of printable width: a 210 mm sheet with 10 mm side margins and
    // 3 columns gives 63.33…, with positions at 0, 63.33… and 126.66….
    ColumnWidth = (paperWidth_ - LeftMargin - RightMargin) / value;
    // A page split into more columns than it has points of width is nonsense
    // from a damaged file; the list stops growing there instead of filling memory.
    constexpr int maxPositions = 10000;
    for (int i = 0; i < value && i < maxPositions; ++i)
        ColumnPositions << FloatToStr(i * ColumnWidth);
}

void TfrxReportPage::SetPageCount(int value)
{
    // Counts below 1, whether set in code or read from a file, leave the previous count.
    if (value >= 1)
        pageCount_ = value;
}

void TfrxReportPage::UpdateDimensions()
{
    // Half-even rounding to whole report pixels; both sides cover the full paper, margins
    // included.
    SetWidth(RoundHalfEvenValue(paperWidth_ * fr01cm));
    SetHeight(RoundHalfEvenValue(paperHeight_ * fr01cm));
}

TfrxComponent* TfrxReportPage::FindBand(const ClassInfo& bandClass) const
{
    // Returns the first direct child in Objects order whose class is bandClass or derives from it;
    // nested components are not searched.
    for (TfrxComponent* child : Objects())
        if (child->classInfo().inheritsFrom(bandClass))
            return child;
    return nullptr;
}

void TfrxReportPage::AlignChildren()
{
    // During layout the page reports only the printable area, so AlignViews and the band sizes
    // below stay within the margins.
    SetWidth((paperWidth_ - LeftMargin - RightMargin) * fr01cm);
    SetHeight((paperHeight_ - TopMargin - BottomMargin) * fr01cm);
    AlignViews(*this);
    for (TfrxComponent* child : Objects()) {
        if (!child->classInfo().inheritsFrom(TfrxBand::staticClassInfo()))
            continue;
        auto* band = static_cast<TfrxBand*>(child);
        // Vertical bands stretch down to the bottom; on pages with several columns, ordinary bands
        // take one column's width converted from millimetres; all others reach the right edge from
        // their left.
        if (band->Vertical)
            band->SetHeight(Height() - band->Top());
        else if (columns_ > 1 && !spansAllColumns(band))
            band->SetWidth(ColumnWidth * fr01cm);
        else
            band->SetWidth(Width() - band->Left());
        // Each band then lays out its own children against the size just set.
        band->AlignChildren();
    }
    // Restores the full paper size that the rest of the page code expects.
    UpdateDimensions();
}

const ClassInfo& TfrxReportPage::staticClassInfo()
{
    using T = TfrxReportPage;
    static const ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TfrxReportPage"), &TfrxPage::staticClassInfo(),
                    [](Persistent* owner) { return new T(ClassCast<TfrxComponent>(owner)); });
        PropertyBuilder<T> b(i);
        // Orientation is registered before the sides; its setter swaps sides and margins, and the
        // PaperWidth and PaperHeight values read after it are then set as given.
        b.enumeration("Orientation", printerOrientationEnum(), &T::Orientation, &T::SetOrientation, poPortrait);
        b.floating("PaperWidth", &T::PaperWidth, &T::SetPaperWidth);
        b.floating("PaperHeight", &T::PaperHeight, &T::SetPaperHeight);
        // No declared default: the paper sides are read before it and make
        // the paper custom, so the number has to follow them in every file.
        b.integer("PaperSize", &T::PaperSize, &T::SetPaperSize);
        b.floating("LeftMargin", &T::LeftMargin, &T::LeftMargin);
        b.floating("RightMargin", &T::RightMargin, &T::RightMargin);
        b.floating("TopMargin", &T::TopMargin, &T::TopMargin);
        b.floating("BottomMargin", &T::BottomMargin, &T::BottomMargin);
        b.boolean("MirrorMargins", &T::MirrorMargins, &T::MirrorMargins, false);
        b.integer("Columns", &T::Columns, &T::SetColumns, 0);
        b.floating("ColumnWidth", &T::ColumnWidth, &T::ColumnWidth);
        b.lines("ColumnPositions", &T::ColumnPositions, &T::ColumnPositions);
        b.integer("Bin", &T::Bin, &T::Bin, DefaultBin);
        b.integer("BinOtherPages", &T::BinOtherPages, &T::BinOtherPages, DefaultBin);
        // BackPicture reads and writes the picture held inside the background view.
        b.object("BackPicture", TPicture::staticClassInfo(), [](const T& p) { return &p.BackPicture(); });
        b.boolean("BackPictureVisible", &T::BackPictureVisible, &T::BackPictureVisible, true);
        b.boolean("BackPicturePrintable", &T::BackPicturePrintable, &T::BackPicturePrintable, true);
        b.integer("PageCount", &T::PageCount, &T::SetPageCount, 1);
        b.color("Color", &T::Color, &T::Color, clNone);
        // The accessor receives a const page but has to hand out a binding that can be changed,
        // hence the casts.
        AddDataSetProperties(i, [](const Persistent& o) -> TfrxDataSetBinding& {
            return const_cast<T&>(static_cast<const T&>(o)).DataSetBinding();
        });
        b.enumeration("Duplex", duplexModeEnum(), &T::Duplex, &T::Duplex, dmNone);
        b.object("Frame", TfrxFrame::staticClassInfo(), [](const T& p) { return &p.Frame(); });
        b.boolean("EndlessHeight", &T::EndlessHeight, &T::EndlessHeight, false);
        b.boolean("EndlessWidth", &T::EndlessWidth, &T::EndlessWidth, false);
        b.boolean("LargeDesignHeight", &T::LargeDesignHeight, &T::LargeDesignHeight, false);
        b.text("OutlineText", &T::OutlineText, &T::OutlineText);
        b.boolean("PrintIfEmpty", &T::PrintIfEmpty, &T::PrintIfEmpty, true);
        b.boolean("PrintOnPreviousPage", &T::PrintOnPreviousPage, &T::PrintOnPreviousPage, false);
        b.boolean("ResetPageNumbers", &T::ResetPageNumbers, &T::ResetPageNumbers, false);
        b.boolean("TitleBeforeHeader", &T::TitleBeforeHeader, &T::TitleBeforeHeader, true);
        b.lines("HGuides", &T::HGuides, &T::HGuides);
        b.lines("VGuides", &T::VGuides, &T::VGuides);
        b.event("OnAfterPrint", &T::OnAfterPrint, &T::OnAfterPrint);
        b.event("OnBeforePrint", &T::OnBeforePrint, &T::OnBeforePrint);
        b.event("OnManualBuild", &T::OnManualBuild, &T::OnManualBuild);
        return i;
    }();
    return info;
}
