// The grid every table export stands on. The objects of the exported pages,
// stacked one page below the other, are collected with their looks; Build
// turns every distinct left or right edge into a column boundary and every
// distinct top or bottom edge into a row boundary, gives each object the
// rectangle of cells it covers and cuts objects that others hide in part into
// the fragments that stay visible. A filter collects in ExportComponent,
// closes pages with AppendPage, builds once and then walks the grid.
#pragma once

#include "export/matrix/ie_style.h"
#include "report/report_page.h"

#include <QHash>
#include <QImage>
#include <QPicture>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TfrxComponent;
class TfrxCustomLineView;
class TfrxCustomMemoView;
class TfrxView;

// One placed object, in the stacked coordinates of the matrix.
struct TfrxIEMObject {
    QStringList Text;
    QString URL;
    // Index into the matrix's styles and the style itself; -1 and null for none.
    int StyleIndex = -1;
    const TfrxIEMStyle* Style = nullptr;
    // True for text cells and cells without content, false for pictures.
    bool IsText = true;
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
    // The raster picture of a view that is no text; null when there is none.
    QImage Image;
    // The view's own drawing, recorded on our canvas instead of Image when the
    // matrix keeps vector pictures; null until the object is drawn into it.
    std::unique_ptr<QPicture> VectorImage;
    // For a fragment (see Build): the object it was cut from.
    TfrxIEMObject* Parent = nullptr;
    // Free for the filters, which mark in it that they wrote the object.
    int Written = 0;
    bool RightToLeft = false;
    bool InPageFooter = false;
    bool InPageHeader = false;
    QString Name;
    // The text holds markup tags the filter may turn into its own formatting.
    bool HasMarkup = false;

    double Right() const { return Left + Width; }
    double Bottom() const { return Top + Height; }
    // The picture as pixels: Image, or the vector picture played onto a white
    // bitmap of the object's rounded size plus one (what a format without
    // vector pictures stores, as PNG). Null for a text cell.
    QImage PictureImage() const;
};

// One entry of the matrix: the object and the cells it covers after Build.
struct TfrxIEMObjectList {
    std::unique_ptr<TfrxIEMObject> Object;
    int X = 0;
    int Y = 0;
    int SpanX = 1;
    int SpanY = 1;
    bool Placed = false;
};

struct TfrxIEMPage {
    // The stacked y coordinate where the page ends.
    double BreakY = 0;
    TPrinterOrientation Orientation = poPortrait;
    double Width = 0;
    double Height = 0;
    double LeftMargin = 0;
    double TopMargin = 0;
    double BottomMargin = 0;
    double RightMargin = 0;
    bool Mirrored = false;
    // Filled in by the filters that need them, after AppendPage.
    bool PrintOnPreviousPage = false;
    QString Name;
};

struct TfrxIEMSpan {
    int X = 0;
    int Y = 0;
    int SpanX = 0;
    int SpanY = 0;
};

struct TfrxIEMRect {
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
};

class TfrxIEMatrix {
public:
    TfrxIEMatrix();
    ~TfrxIEMatrix();
    TfrxIEMatrix(const TfrxIEMatrix&) = delete;
    TfrxIEMatrix& operator=(const TfrxIEMatrix&) = delete;

    // Options, set before the first PlaceObject.
    // Build reports its eleven steps through OnProgress (the matrix never
    // opens a window itself; the filter shows the progress where it has one).
    bool ShowProgress = true;
    std::function<void(int step)> OnProgress;
    // Edges closer than this share one boundary, the largest of them.
    double MergeTolerance = 0;
    // Above 0, taller rows are split into rows of at most this height.
    double MaxRowHeight = 0;
    bool RotatedAsPicture = false;
    // Build lays a white cell under everything, from (0, 0) or, cropped,
    // from the top left of the objects.
    bool PaperFill = false;
    bool PaperFillCropped = false;
    // Build drops a top or left side that repeats the neighbour's bottom or right side.
    bool MergeBorders = false;
    // Text with markup tags is taken as laid-out plain text.
    bool StripMarkup = false;
    bool PageBackgroundAsPicture = false;
    // Whether the page background object of the export pass is placed at all.
    bool PageBackground = false;
    // Views that are no text become pictures; without, empty cells with their look.
    bool Pictures = true;
    // Text is taken as laid out, one wrapped line per line.
    bool WrapText = false;
    bool KeepEmptyRows = true;
    // Pictures are kept as recorded drawings instead of bitmaps.
    bool VectorPictures = false;
    // Every style's font gets 9 points.
    bool DotMatrixFonts = false;

    // Objects standing on these bands are flagged InPageHeader / InPageFooter.
    void SetHeaderBand(const TfrxComponent* band) { headerBand_ = band; }
    void SetFooterBand(const TfrxComponent* band) { footerBand_ = band; }

    // Adds one object of the page being collected; anything that is no view
    // is passed over. The view may be changed while it is measured or drawn
    // and is put back as it was.
    void PlaceObject(TfrxComponent* component);
    // Closes the objects collected so far into a page that ends at the lowest
    // object so far, which is where the next page's objects start. With mirror
    // margins an odd page index swaps the left and right margin. Returns the
    // page's index.
    int AppendPage(TPrinterOrientation orientation, bool mirrorMargins, int pageIndex, double bottomMargin,
                   double rightMargin, double topMargin, double leftMargin, double height, double width);
    // Turns the collected objects into the grid; once, after the last AppendPage.
    void Build();
    // Forgets every object, style, boundary and page.
    void Clear();

    // The grid after Build. Its last column and last row are the right and
    // bottom boundary themselves: cells of the table are those up to
    // ColumnCount - 2 and RowCount - 2.
    int ColumnCount() const { return columnCount_; }
    int RowCount() const { return rowCount_; }
    // The entry covering the cell; -1 for none and for a cell outside the grid.
    int CellEntry(int x, int y) const;
    TfrxIEMObject* CellObject(int x, int y) const;
    int EntryCount() const { return int(entries_.size()); }
    // Null past the end.
    TfrxIEMObject* EntryObject(int index) const;
    TfrxIEMSpan EntrySpan(int index) const;
    bool EntryPlaced(int index) const;
    int StyleCount() const { return styles_.Count(); }
    const TfrxIEMStyle* StyleAt(int index) const { return styles_.At(index); }
    // Boundary values; 0 out of range.
    double ColumnPos(int index) const;
    double RowPos(int index) const;
    static TfrxIEMRect ObjectRect(const TfrxIEMObject& object);
    int PageCount() const { return int(pages_.size()); }
    // The page records; null out of range.
    TfrxIEMPage* PageAt(int index);
    const TfrxIEMPage* PageAt(int index) const;

    // The texts no cell shows because objects lie over all of them, where
    // each of those is a text without a fill of its own when it was placed
    // (or a part of the hidden text itself): on paper such a text is seen
    // through them. Each is keyed by the object over its first cell, whose
    // lines it follows. After Build.
    std::unordered_map<const TfrxIEMObject*, QStringList> TextsSeenThrough() const;

    double MaxRight() const { return maxRight_; }
    double MaxBottom() const { return maxBottom_; }
    double MinLeft() const { return minLeft_; }
    double MinTop() const { return minTop_; }

private:
    void placeShadowed(TfrxCustomMemoView& memo);
    void placeRectangle(TfrxView& shape);
    void placeText(TfrxCustomMemoView& memo, TfrxIEMObject& object);
    void placeLine(TfrxCustomLineView& line, TfrxIEMObject& object);
    void placePicture(TfrxView& view, TfrxIEMObject& object, bool background);
    // Places an object made up for `original` (a shadow strip, a side of a
    // rectangle): it belongs to the original's band.
    void placeStandIn(TfrxView& standIn, const TfrxView& original);
    void append(std::unique_ptr<TfrxIEMObject> object);
    int findStyle(const TfrxIEMStyle& style) { return styles_.Find(style); }
    TfrxIEMStyle finished(TfrxIEMStyle style) const;
    void setStyle(TfrxIEMObject& object, int index);
    TfrxIEMStyle textStyle(const TfrxCustomMemoView& memo);
    TfrxIEMStyle lineStyle(const TfrxCustomLineView& line) const;
    TfrxIEMStyle viewStyle(const TfrxView& view) const;
    int fontCharset(const TFont& font);
    void progress(int step) const;

    // Build's steps (ie_matrix_build.cpp).
    void addPaperFill();
    void sortPositions();
    void locateEntries();
    void fillCells();
    void removeEmptyRows();
    void cutFragments();
    void mergeBorders();
    int& cell(int x, int y) { return cells_[std::size_t(x) + std::size_t(y) * std::size_t(columnCount_)]; }

    std::vector<TfrxIEMObjectList> entries_;
    TfrxIEMStylePool styles_;
    // The edges as they were offered, kept exactly: Build finds each object's
    // edges among them by value.
    std::vector<double> columnPositions_;
    std::vector<double> rowPositions_;
    std::vector<TfrxIEMPage> pages_;
    std::vector<int> cells_;
    int columnCount_ = 0;
    int rowCount_ = 0;
    double maxRight_ = 0;
    double maxBottom_ = 0;
    double minLeft_ = 99999;
    double minTop_ = 99999;
    double pageOffset_ = 0;
    QHash<QString, int> charsets_;
    const TfrxComponent* headerBand_ = nullptr;
    const TfrxComponent* footerBand_ = nullptr;
    const TfrxView* standIn_ = nullptr;
    // The objects placed without a fill (Build may give them the fill of
    // what lies under them, which does not hide what lies under them).
    std::unordered_set<const TfrxIEMObject*> clear_;
};
