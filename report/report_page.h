// A page that the engine turns into printed pages: paper size and
// orientation, margins, page columns and the bands and views it holds.
// Width and Height always equal the paper size in report pixels.
#pragma once

#include "report/data_set_binding.h"
#include "report/frame.h"
#include "report/page.h"
#include "report/picture.h"

#include <memory>

#include <QStringList>

enum TPrinterOrientation { poPortrait, poLandscape };
enum TfrxDuplexMode { dmNone, dmVertical, dmHorizontal, dmSimplex };

const EnumInfo& printerOrientationEnum();
const EnumInfo& duplexModeEnum();

class Canvas;
class TfrxPictureView;

class TfrxReportPage : public TfrxPage {
    VANTOR_PERSISTENT(TfrxReportPage)
public:
    // Paper source number of automatic selection.
    static constexpr int DefaultBin = 7;

    explicit TfrxReportPage(TfrxComponent* owner = nullptr);
    ~TfrxReportPage() override;

    // New pages are named Page1, Page2, ...
    QString BaseName() const override { return QStringLiteral("Page"); }

    TPrinterOrientation Orientation() const { return orientation_; }
    // Turning the page swaps the paper sides and turns the margins with it.
    void SetOrientation(TPrinterOrientation value);
    double PaperWidth() const { return paperWidth_; }
    double PaperHeight() const { return paperHeight_; }
    // Millimetres, kept to 8 decimal places; the paper becomes custom (256).
    void SetPaperWidth(double value);
    void SetPaperHeight(double value);
    int PaperSize() const { return paperSize_; }
    // A number of the paper table takes its size (turned for landscape);
    // any other number is stored and keeps the current size.
    void SetPaperSize(int value);

    double LeftMargin = 0, RightMargin = 0, TopMargin = 0, BottomMargin = 0;
    bool MirrorMargins = false;

    int Columns() const { return columns_; }
    // Splits the width between the margins into equal columns and lists
    // their left offsets in millimetres.
    void SetColumns(int value);
    double ColumnWidth = 0;
    QStringList ColumnPositions;

    int Bin = DefaultBin;
    int BinOtherPages = DefaultBin;
    TPicture& BackPicture();
    const TPicture& BackPicture() const;
    bool BackPictureVisible = true;
    bool BackPicturePrintable = true;
    int PageCount() const { return pageCount_; }
    // How often the page runs without a data set; values below 1 are ignored.
    void SetPageCount(int value);
    TColor Color = clNone;
    TfrxDataSetBinding& DataSetBinding() { return dataSet_; }
    const TfrxDataSetBinding& DataSetBinding() const { return dataSet_; }
    TfrxDuplexMode Duplex = dmNone;
    TfrxFrame& Frame() { return frame_; }
    const TfrxFrame& Frame() const { return frame_; }
    bool EndlessHeight = false;
    bool EndlessWidth = false;
    bool LargeDesignHeight = false;
    QString OutlineText;
    bool PrintIfEmpty = true;
    bool PrintOnPreviousPage = false;
    bool ResetPageNumbers = false;
    bool TitleBeforeHeader = true;
    QStringList HGuides;
    QStringList VGuides;
    QString OnAfterPrint;
    QString OnBeforePrint;
    QString OnManualBuild;

    // Width and Height from the paper size (report pixels, rounded).
    void UpdateDimensions();
    // The first band among the page's children of that class or a descendant.
    TfrxComponent* FindBand(const ClassInfo& bandClass) const;
    // Aligns the views standing on the page within the printable area, then
    // sizes every band to it and lets the band align its own views.
    void AlignChildren() override;
    // The page's colour, frame and back picture over the printable area, the
    // page's top-left corner being at (offsetX, offsetY). Nothing when the
    // back picture is hidden, or when printing and it is not printable.
    void DrawBackground(Canvas& canvas, double scaleX, double scaleY, double offsetX, double offsetY, bool printing);

private:
    static double checkedMillimetres(double value);

    TPrinterOrientation orientation_ = poPortrait;
    double paperWidth_ = 210;
    double paperHeight_ = 297;
    int paperSize_ = 9;
    int columns_ = 0;
    int pageCount_ = 1;
    TfrxDataSetBinding dataSet_;
    TfrxFrame frame_;
    // Carries the back picture and is drawn with the page's colour and frame.
    std::unique_ptr<TfrxPictureView> background_;
};
