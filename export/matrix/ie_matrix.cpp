/*
 * Collects the drawn views of a report as positioned objects for the exports that lay pages out as
 * a grid of cells. PlaceObject is the way in. It checks a view's edges, turns memos with a drop
 * shadow and rectangle shapes into temporary views that come back through it, and otherwise fills
 * a TfrxIEMObject as text, line or picture with a style. append stores each object, widens the
 * extents and offers its edges as column and row positions. AppendPage sets pageOffset_ so that
 * the objects placed after it sit below everything before, stacking the pages in one tall grid.
 */
#include "export/matrix/ie_matrix.h"

#include "core/exception.h"
#include "core/rounding.h"
#include "platform/font_service.h"
#include "platform/painter_canvas.h"
#include "report/line_view.h"
#include "report/memo_view.h"
#include "report/shape_view.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// A view of this name is the page background: it is skipped unless PageBackground is set, and it
// becomes a picture only with PageBackgroundAsPicture.
const QString PageBackgroundName = QStringLiteral("_pagebackground");

// A picture larger than this many pixels is refused with a message instead of
// taking the memory of the whole export (a report object of a few metres).
constexpr qint64 MaxPicturePixels = 100'000'000;

// An edge already among the last this many offered is not added again: the
// lists stay short on long reports, whose rows repeat the same columns,
// without a search through all of them (Build drops the repeats that remain).
constexpr std::size_t PositionLookBack = 100;

void offerPosition(std::vector<double>& positions, double value)
{
    // Only the last 100 entries are searched, so a value offered earlier than that is pushed
    // again.
    const std::size_t from = positions.size() > PositionLookBack ? positions.size() - PositionLookBack : 0;
    if (std::find(positions.begin() + std::ptrdiff_t(from), positions.end(), value) == positions.end())
        positions.push_back(value);
}

bool drawnAsPicture(const TfrxCustomMemoView& memo, bool rotatedAsPicture)
{
    // A memo whose BrushStyle is above bsClear, or a rotated one when RotatedAsPicture is set, is
    // drawn as a picture instead of text.
    return memo.BrushStyle > bsClear || (rotatedAsPicture && memo.Rotation() != 0);
}

bool isStraightLine(const TfrxView& view)
{
    // Only a line of zero width or height can become a cell border; a sloped line is drawn as a
    // picture.
    return ClassCast<const TfrxCustomLineView>(&view) && (view.Width() == 0 || view.Height() == 0);
}

QStringList layoutLines(TfrxCustomMemoView& memo, bool wrapped)
{
    if (memo.Memo().isEmpty())
        return {};
    // Lines of the laid-out text are split on CR LF; GetWrappedText wraps only when `wrapped` is
    // set.
    QStringList lines = memo.GetWrappedText(wrapped).split(QStringLiteral("\r\n"));
    // The laid-out text ends every line with a break: the last piece is no line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void applyFrame(TfrxIEMStyle& style, const TfrxFrame& frame)
{
    style.FrameLineWidth = float(frame.Width());
    style.FrameColor = frame.Color();
    style.FrameStyle = frame.Style();
}

// The default character set stands for the one the system gives a font: on
// this system, whose ANSI page is 1251, the Russian set for a face that has
// Cyrillic letters and the Western one otherwise.
int systemCharset(const QString& family)
{
    // The face is fetched with the default set, and the glyph it maps for a Cyrillic capital
    // letter decides: a nonzero glyph index means Russian, and none or 0 means Western.
    const FontFace& face = FontService::Instance().Face(family, 0, DEFAULT_CHARSET);
    std::vector<quint32> glyphs;
    face.Glyphs(u"\u0416", glyphs);
    return !glyphs.empty() && glyphs.front() != 0 ? RUSSIAN_CHARSET : ANSI_CHARSET;
}

} // namespace

QImage TfrxIEMObject::PictureImage() const
{
    // A raster picture, or an object without a recording, is returned as stored. A recording is
    // played into a new white image one pixel larger each way than the rounded size, the size
    // placePicture gives rasters.
    if (!Image.isNull() || !VectorImage)
        return Image;
    QImage image(RoundHalfEvenToInt(Width) + 1, RoundHalfEvenToInt(Height) + 1, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter painter(&image);
    VectorImage->play(&painter);
    return image;
}

TfrxIEMatrix::TfrxIEMatrix() = default;

TfrxIEMatrix::~TfrxIEMatrix() = default;

void TfrxIEMatrix::progress(int step) const
{
    if (ShowProgress && OnProgress)
        OnProgress(step);
}

int TfrxIEMatrix::fontCharset(const TFont& font)
{
    if (font.Charset() != DEFAULT_CHARSET)
        return font.Charset();
    // Only fonts with the default set reach the cache, which is keyed by family, so each family is
    // probed once until Clear.
    const auto cached = charsets_.constFind(font.Name());
    if (cached != charsets_.constEnd())
        return *cached;
    int charset = 0;
    // If the family cannot be probed, Arial's answer is used and cached under the original family;
    // if Arial fails too, the set is 0.
    try {
        charset = systemCharset(font.Name());
    } catch (const Exception&) {
        try {
            charset = systemCharset(QStringLiteral("Arial"));
        } catch (const Exception&) {
            charset = 0;
        }
    }
    charsets_.insert(font.Name(), charset);
    return charset;
}

TfrxIEMStyle TfrxIEMatrix::textStyle(const TfrxCustomMemoView& memo)
{
    TfrxIEMStyle style;
    // An active highlight replaces the font and fill colour; everything else still comes from the
    // memo.
    const bool highlighted = memo.Highlight().Active;
    style.Font = highlighted ? memo.Highlight().Font() : memo.Font();
    style.Color = highlighted ? memo.Highlight().Color : memo.Color;
    style.DisplayFormat.Assign(memo.DisplayFormat());
    style.HAlign = memo.HAlign;
    style.VAlign = memo.VAlign;
    style.LineSpacing = memo.LineSpacing;
    style.GapX = memo.GapX;
    style.GapY = memo.GapY;
    style.CharSpacing = memo.CharSpacing;
    style.ParagraphGap = memo.ParagraphGap;
    style.WordBreak = memo.WordBreak;
    style.Rotation = memo.Rotation();
    style.BrushStyle = memo.BrushStyle;
    style.WordWrap = memo.WordWrap;
    style.FrameTyp = memo.Frame().Typ;
    applyFrame(style, memo.Frame());
    // Worked out last, from the chosen font, which may be the highlight's.
    style.Charset = fontCharset(style.Font);
    return style;
}

TfrxIEMStyle TfrxIEMatrix::lineStyle(const TfrxCustomLineView& line) const
{
    TfrxIEMStyle style;
    style.Color = line.Color;
    // A vertical line becomes a left border and a horizontal one a top border; any other line
    // leaves FrameTyp as the style starts it.
    if (line.Width() == 0)
        style.FrameTyp = ftLeft;
    else if (line.Height() == 0)
        style.FrameTyp = ftTop;
    applyFrame(style, line.Frame());
    // Every line style gets the same 1-point Arial font, whatever font the view has.
    style.Font.SetName(QStringLiteral("Arial"));
    style.Font.SetSize(1);
    return style;
}

TfrxIEMStyle TfrxIEMatrix::viewStyle(const TfrxView& view) const
{
    TfrxIEMStyle style;
    style.Font = view.Font();
    style.Color = view.Color;
    // A line view gets no frame sides here, because its frame is the stroke drawn into the
    // picture.
    style.FrameTyp = ClassCast<const TfrxCustomLineView>(&view) ? 0 : view.Frame().Typ;
    applyFrame(style, view.Frame());
    return style;
}

void TfrxIEMatrix::setStyle(TfrxIEMObject& object, int index)
{
    object.StyleIndex = index;
    // The index and the style are set together, so Style is always the entry of styles_ that
    // StyleIndex names.
    object.Style = styles_.At(index);
}

void TfrxIEMatrix::PlaceObject(TfrxComponent* component)
{
    auto* view = ClassCast<TfrxView>(component);
    if (!view)
        return;
    const bool background = view->Name() == PageBackgroundName;
    if (background && !PageBackground)
        return;
    // Edges are sorted and searched: each must be a number, and so must the
    // far edges the matrix works out.
    for (double value : {view->AbsLeft(), view->AbsTop(), view->AbsLeft() + view->Width(), view->AbsTop() + view->Height()}) {
        // The far edges are summed and checked as well, since a finite position plus a finite size
        // can overflow to infinity.
        if (!std::isfinite(value))
            throw Exception(QStringLiteral("The object \"%1\" has a position or size that is not a finite number")
                                .arg(view->Name()));
    }
    auto* memo = ClassCast<TfrxCustomMemoView>(view);
    // Neither a shadowed memo nor a rectangle shape becomes an object itself: each is replaced by
    // temporary views that come back through PlaceObject.
    if (memo && memo->Frame().DropShadow) {
        placeShadowed(*memo);
        return;
    }
    auto* shape = ClassCast<TfrxShapeView>(view);
    if (shape && shape->Shape == skRectangle) {
        placeRectangle(*shape);
        return;
    }

    auto object = std::make_unique<TfrxIEMObject>();
    object->Name = view->Name();
    object->URL = view->URL;
    // A negative position is clamped to 0 without shortening the size, and pageOffset_ moves the
    // object below the earlier pages.
    object->Left = std::max(view->AbsLeft(), 0.0);
    object->Top = std::max(view->AbsTop(), 0.0) + pageOffset_;
    object->Width = view->Width();
    object->Height = view->Height();
    // Each object becomes one of three kinds: text for a memo not drawn as a picture, a line for a
    // straight line view, and a picture for everything else.
    if (memo && !drawnAsPicture(*memo, RotatedAsPicture))
        placeText(*memo, *object);
    else if (isStraightLine(*view))
        placeLine(*static_cast<TfrxCustomLineView*>(view), *object);
    else
        placePicture(*view, *object, background);

    // Objects standing in for another carry that one's band.
    const TfrxComponent* parent = standIn_ ? standIn_->Parent() : view->Parent();
    // The band flags are set only when a header or footer band is known; the parent is the
    // original view's whenever standIn_ is set.
    if (parent && (headerBand_ || footerBand_)) {
        object->InPageHeader = parent == headerBand_;
        object->InPageFooter = parent == footerBand_;
    }
    append(std::move(object));
}

void TfrxIEMatrix::placeText(TfrxCustomMemoView& memo, TfrxIEMObject& object)
{
    // Layout is used to wrap the text or to strip markup; otherwise the memo's lines are taken as
    // written.
    if (WrapText || (StripMarkup && memo.AllowHTMLTags))
        object.Text = layoutLines(memo, WrapText);
    else
        object.Text = memo.Memo();
    // HasMarkup is set only when markup is kept.
    if (!StripMarkup)
        object.HasMarkup = memo.AllowHTMLTags;
    // Text is kept as it is drawn, whatever the font's character set: read
    // through the OEM page, as byte texts once were, a Cyrillic text of an
    // OEM font would turn to line-drawing characters.
    object.IsText = true;
    object.RightToLeft = memo.RTLReading;
    setStyle(object, findStyle(finished(textStyle(memo))));
}

void TfrxIEMatrix::placeLine(TfrxCustomLineView& line, TfrxIEMObject& object)
{
    object.IsText = true;
    // A line drawn leftwards or upwards is flipped to a positive size over the same span: Left 50
    // and Width -20 become Left 30 and Width 20.
    if (object.Width < 0) {
        object.Left += object.Width;
        object.Width = -object.Width;
    }
    if (object.Height < 0) {
        object.Top += object.Height;
        object.Height = -object.Height;
    }
    // A straight line has no thickness; a size of 1 keeps it a cell that the grid can hold.
    if (object.Width == 0)
        object.Width = 1;
    if (object.Height == 0)
        object.Height = 1;
    setStyle(object, findStyle(finished(lineStyle(line))));
}

void TfrxIEMatrix::placePicture(TfrxView& view, TfrxIEMObject& object, bool background)
{
    // The style is found before the early return, so a view without its picture still keeps its
    // colour and frame.
    setStyle(object, findStyle(finished(viewStyle(view))));
    // Without pictures the view stays an empty cell with its look.
    if (!Pictures || (background && !PageBackgroundAsPicture))
        return;
    object.IsText = false;
    // Where the drawing starts: a view of negative size extends left or up.
    const double originX = view.AbsLeft() + std::min(view.Width(), 0.0);
    const double originY = view.AbsTop() + std::min(view.Height(), 0.0);
    auto fitted = [](double& position, double& size) {
        // A size that rounds to 0 becomes 1; a negative one is flipped, so Top 100 and Height -30
        // give Top 70 and Height 30.
        if (RoundHalfEvenValue(size) == 0) {
            size = 1;
        } else if (size < 0) {
            position += size;
            size = -size;
        }
    };
    fitted(object.Left, object.Width);
    fitted(object.Top, object.Height);
    const int pixelsWide = RoundHalfEvenToInt(object.Width);
    const int pixelsHigh = RoundHalfEvenToInt(object.Height);
    // Each side is one pixel longer than the rounded size, so 10000 × 10000 already asks for
    // 100,020,001 pixels and is refused.
    if (qint64(pixelsWide + 1) * (pixelsHigh + 1) > MaxPicturePixels)
        throw Exception(QStringLiteral("The object \"%1\" is too large for a picture").arg(view.Name()));

    // The frame becomes the cell's borders; drawn into the picture as well it
    // would show twice. A line's frame is its stroke and stays.
    const TfrxFrame savedFrame = view.Frame();
    const bool line = ClassCast<TfrxCustomLineView>(&view) != nullptr;
    // Only a view with frame sides and a visible frame width loses its frame while drawing;
    // savedFrame puts it back after either branch.
    if (!line && view.Frame().Typ != 0 && view.Frame().Width() > 0)
        view.Frame().SetWidth(0);
    auto draw = [&](QPainter& painter) {
        PainterCanvas canvas(painter, 96, 96);
        try {
            // The negative origin moves the view's top-left corner to the picture's 0,0, at a
            // scale of 1.
            view.Draw(canvas, 1, 1, -originX, -originY);
        } catch (const std::exception&) {
            // A view that fails to draw keeps what it drew; the export goes on.
        }
    };
    // With VectorPictures the drawing is kept as a recording and rastered later by PictureImage;
    // otherwise it is painted now into a white RGB image.
    if (VectorPictures) {
        object.VectorImage = std::make_unique<QPicture>();
        object.VectorImage->setBoundingRect(QRect(0, 0, pixelsWide, pixelsHigh));
        QPainter painter(object.VectorImage.get());
        draw(painter);
    } else {
        object.Image = QImage(pixelsWide + 1, pixelsHigh + 1, QImage::Format_RGB888);
        object.Image.fill(Qt::white);
        QPainter painter(&object.Image);
        draw(painter);
    }
    view.Frame() = savedFrame;
}

void TfrxIEMatrix::placeShadowed(TfrxCustomMemoView& memo)
{
    // The memo is placed shrunk by the shadow width, then two strips of that width cover its right
    // and bottom edges. For a 100 × 40 memo at 0,0 with s = 3, the memo is 97 × 37, the right
    // strip is 3 × 37 at 97,3, and the bottom strip is 97 × 3 at 3,37.
    const double s = memo.Frame().ShadowWidth;
    const double left = memo.AbsLeft(), top = memo.AbsTop();
    const double width = memo.Width(), height = memo.Height();
    // The object itself without the room of its shadow, put back afterwards.
    struct Restore {
        TfrxCustomMemoView& memo;
        double width, height;
        // Runs even when PlaceObject throws, so the report's memo always gets back its size and
        // its drop shadow.
        ~Restore()
        {
            memo.SetWidth(width);
            memo.SetHeight(height);
            memo.Frame().DropShadow = true;
        }
    };
    {
        Restore restore{memo, width, height};
        memo.SetWidth(width - s);
        memo.SetHeight(height - s);
        memo.Frame().DropShadow = false;
        // With DropShadow cleared, this nested call takes the ordinary path for the memo.
        PlaceObject(&memo);
    }
    auto strip = [&](double x, double y, double w, double h) {
        // Each strip is a temporary memo with the shadow colour and a 1-point font; it has no drop
        // shadow, so it is placed as an ordinary view.
        TfrxMemoView shadow(nullptr);
        shadow.SetName(QStringLiteral("Shadow"));
        shadow.Font().SetSize(1);
        shadow.Color = memo.Frame().ShadowColor;
        shadow.SetBounds(x, y, w, h);
        placeStandIn(shadow, memo);
    };
    strip(left + width - s, top + s, s, height - s);
    strip(left + s, top + height - s, width - s, s);
}

void TfrxIEMatrix::placeRectangle(TfrxView& shape)
{
    const double left = shape.AbsLeft(), top = shape.AbsTop();
    const double width = shape.Width(), height = shape.Height();
    // A rectangle without fill becomes four straight lines carrying its frame; a filled one
    // becomes one memo framed on all four sides.
    if (shape.Color == clNone) {
        // Only the outline: four lines, each a bordered cell of its own.
        auto edge = [&](double x, double y, double w, double h) {
            TfrxLineView line(nullptr);
            line.Frame().Assign(shape.Frame());
            line.SetBounds(x, y, w, h);
            placeStandIn(line, shape);
        };
        // Top, left, bottom and right edges, in that order; the last two are offset by the full
        // height and width.
        edge(left, top, width, 0);
        edge(left, top, 0, height);
        edge(left, top + height, width, 0);
        edge(left + width, top, 0, height);
        return;
    }
    TfrxMemoView rect(nullptr);
    rect.SetName(QStringLiteral("Rect"));
    rect.SetBounds(left, top, width, height);
    rect.Frame().Assign(shape.Frame());
    rect.Frame().Typ = ftLeft | ftRight | ftTop | ftBottom;
    rect.Color = shape.Color;
    rect.Font().SetSize(1);
    placeStandIn(rect, shape);
}

void TfrxIEMatrix::placeStandIn(TfrxView& standIn, const TfrxView& original)
{
    // standIn_ is saved and restored, also on an exception, so nested calls unwind to the view
    // each one started with.
    const TfrxView* saved = standIn_;
    // A stand-in of a stand-in (the shadow of a filled rectangle) still
    // belongs to the view that was offered.
    if (!standIn_)
        standIn_ = &original;
    try {
        PlaceObject(&standIn);
    } catch (...) {
        standIn_ = saved;
        throw;
    }
    standIn_ = saved;
}

TfrxIEMStyle TfrxIEMatrix::finished(TfrxIEMStyle style) const
{
    // Applied before findStyle, so the style that is looked up already has the forced 9-point
    // size.
    if (DotMatrixFonts)
        style.Font.SetSize(9);
    return style;
}

void TfrxIEMatrix::append(std::unique_ptr<TfrxIEMObject> object)
{
    // minLeft_ and minTop_ start at 99999 after Clear, so the first object's edges normally
    // replace them.
    maxBottom_ = std::max(maxBottom_, object->Bottom());
    maxRight_ = std::max(maxRight_, object->Right());
    minLeft_ = std::min(minLeft_, object->Left);
    minTop_ = std::min(minTop_, object->Top);
    offerPosition(columnPositions_, object->Left);
    offerPosition(columnPositions_, object->Right());
    offerPosition(rowPositions_, object->Top);
    offerPosition(rowPositions_, object->Bottom());
    // Objects whose style has no fill colour are kept, so TextsSeenThrough can treat them as
    // see-through.
    if (object->Style && object->Style->Color == clNone)
        clear_.insert(object.get());
    TfrxIEMObjectList entry;
    entry.Object = std::move(object);
    entries_.push_back(std::move(entry));
}

int TfrxIEMatrix::AppendPage(TPrinterOrientation orientation, bool mirrorMargins, int pageIndex, double bottomMargin,
                             double rightMargin, double topMargin, double leftMargin, double height, double width)
{
    // The new page begins at the lowest bottom so far; PlaceObject adds this offset to the top of
    // every later object.
    pageOffset_ = maxBottom_;
    TfrxIEMPage page;
    page.BreakY = maxBottom_;
    page.Orientation = orientation;
    page.Width = width;
    page.Height = height;
    page.TopMargin = topMargin;
    page.BottomMargin = bottomMargin;
    // Mirroring applies only to odd indices, the second, fourth and later pages, and there the
    // left and right margins swap.
    page.Mirrored = mirrorMargins && pageIndex % 2 == 1;
    page.LeftMargin = page.Mirrored ? rightMargin : leftMargin;
    page.RightMargin = page.Mirrored ? leftMargin : rightMargin;
    pages_.push_back(page);
    return int(pages_.size()) - 1;
}

void TfrxIEMatrix::Clear()
{
    entries_.clear();
    styles_.Clear();
    columnPositions_.clear();
    rowPositions_.clear();
    pages_.clear();
    cells_.clear();
    charsets_.clear();
    clear_.clear();
    columnCount_ = 0;
    rowCount_ = 0;
    maxRight_ = 0;
    maxBottom_ = 0;
    // Minima start at 99999, and every extent and position list is emptied, so the next page
    // starts from scratch.
    minLeft_ = 99999;
    minTop_ = 99999;
    pageOffset_ = 0;
}

// For each text entry that is not placed, not blank and spans at least one cell, every cell it
// covers is checked. The text counts as seen when each cell is empty, holds the text itself or a
// child of it, or holds a text object that has no fill or whose Parent has none. Its lines are
// then added to the object in its top-left cell.
std::unordered_map<const TfrxIEMObject*, QStringList> TfrxIEMatrix::TextsSeenThrough() const
{
    auto clear = [&](const TfrxIEMObject* object) {
        // An object is see-through when it, or its Parent, was recorded by append as having no
        // fill colour.
        return clear_.count(object) > 0 || (object->Parent && clear_.count(object->Parent) > 0);
    };
    std::unordered_map<const TfrxIEMObject*, QStringList> texts;
    for (int i = 0; i < EntryCount(); ++i) {
        const TfrxIEMObjectList& entry = entries_[std::size_t(i)];
        const TfrxIEMObject* hidden = entry.Object.get();
        if (entry.Placed || !hidden->IsText || hidden->Text.join(QString()).trimmed().isEmpty() || entry.SpanX <= 0 ||
            entry.SpanY <= 0)
            continue;
        bool seen = true;
        for (int y = entry.Y; y < entry.Y + entry.SpanY && seen; ++y) {
            for (int x = entry.X; x < entry.X + entry.SpanX && seen; ++x) {
                const TfrxIEMObject* over = CellObject(x, y);
                // The loops stop at the first cell that hides the text.
                seen = !over || over == hidden || over->Parent == hidden || (over->IsText && clear(over));
            }
        }
        const TfrxIEMObject* cover = CellObject(entry.X, entry.Y);
        // A text whose top-left cell is empty, or is its own, gets no entry in the map.
        if (seen && cover && cover != hidden)
            texts[cover] += hidden->Text;
    }
    return texts;
}

int TfrxIEMatrix::CellEntry(int x, int y) const
{
    if (x < 0 || y < 0 || x >= columnCount_ || y >= rowCount_)
        return -1;
    // Cells are stored row after row: cell (x, y) sits at x + y × columnCount_; outside the grid
    // the result is -1.
    return cells_[std::size_t(x) + std::size_t(y) * std::size_t(columnCount_)];
}

TfrxIEMObject* TfrxIEMatrix::CellObject(int x, int y) const
{
    return EntryObject(CellEntry(x, y));
}

TfrxIEMObject* TfrxIEMatrix::EntryObject(int index) const
{
    // Any index outside the entries, -1 included, gives null.
    return index >= 0 && index < EntryCount() ? entries_[std::size_t(index)].Object.get() : nullptr;
}

TfrxIEMSpan TfrxIEMatrix::EntrySpan(int index) const
{
    if (index < 0 || index >= EntryCount())
        return {};
    const TfrxIEMObjectList& entry = entries_[std::size_t(index)];
    return {entry.X, entry.Y, entry.SpanX, entry.SpanY};
}

bool TfrxIEMatrix::EntryPlaced(int index) const
{
    return index >= 0 && index < EntryCount() && entries_[std::size_t(index)].Placed;
}

double TfrxIEMatrix::ColumnPos(int index) const
{
    // A position outside the list reads as 0 instead of failing.
    return index >= 0 && index < int(columnPositions_.size()) ? columnPositions_[std::size_t(index)] : 0;
}

double TfrxIEMatrix::RowPos(int index) const
{
    return index >= 0 && index < int(rowPositions_.size()) ? rowPositions_[std::size_t(index)] : 0;
}

TfrxIEMRect TfrxIEMatrix::ObjectRect(const TfrxIEMObject& object)
{
    // Gives left, top, right and bottom in that order.
    return {object.Left, object.Top, object.Right(), object.Bottom()};
}

TfrxIEMPage* TfrxIEMatrix::PageAt(int index)
{
    return index >= 0 && index < PageCount() ? &pages_[std::size_t(index)] : nullptr;
}

const TfrxIEMPage* TfrxIEMatrix::PageAt(int index) const
{
    return index >= 0 && index < PageCount() ? &pages_[std::size_t(index)] : nullptr;
}
