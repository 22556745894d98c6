/*
 * Shows report pages in a scroll area, either as the main page view or as the thumbnail strip,
 * depending on the flag given at construction. The page list lays the pages out on a plane with
 * qint64 coordinates. The scroll bars hold the offset into that plane, and painting, hit tests and
 * scrolling convert between viewport points and plane points through that offset, mirrored
 * horizontally in right-to-left mode. Painting draws each visible page through a painter canvas,
 * and mouse releases become page numbers passed to the preview, which moves the other view to
 * match. LayoutPages must run after a resize or a new page list so that the scroll ranges match
 * the plane.
 */
#include "preview/preview_workspace.h"

#include "platform/painter_canvas.h"
#include "preview/error_boundary.h"
#include "preview/preview.h"
#include "report/custom_preview_pages.h"


#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <utility>

namespace {

QColor qColor(TColor color)
{
    return QColor(RedOf(color), GreenOf(color), BlueOf(color));
}

// Scroll bars count in int; a plane taller than that (hundreds of
// thousands of pages at the largest zoom) is cut off at its end rather
// than wrapping around.
int clampToInt(qint64 value)
{
    // Negative values become 0 as well: content 500 wide in an 800-wide viewport gives a range end
    // of -300, which becomes 0, so the bar has nothing to scroll.
    return int(std::clamp<qint64>(value, 0, INT_MAX));
}

} // namespace

TfrxPreviewWorkspace::TfrxPreviewWorkspace(TfrxPreview* preview, bool thumbnail, QWidget* parent)
    : QAbstractScrollArea(parent), preview_(preview), thumbnail_(thumbnail)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    // Only the page view tracks moves without a button, so mouseMoveEvent can change the cursor
    // over objects.
    viewport()->setMouseTracking(!thumbnail);
    viewport()->setCursor(thumbnail ? Qt::ArrowCursor : Qt::OpenHandCursor);
    // paintEvent fills every exposed rectangle with BackColor first, so Qt need not clear the
    // viewport before painting.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    horizontalScrollBar()->setSingleStep(8);
    verticalScrollBar()->setSingleStep(8);
    // Thumbnails start at a tenth of the page view's scale.
    zoom_ = thumbnail ? 0.1 : 1.0;
}

void TfrxPreviewWorkspace::SetPageNo(int pageNo, bool scroll)
{
    // Repaints only when the page changes, but scrolling below happens either way, so a repeated
    // call with scroll set still brings the page back into view.
    if (pageNo_ != pageNo) {
        pageNo_ = pageNo;
        viewport()->update();
    }
    if (scroll)
        ScrollToPage(pageNo);
}

void TfrxPreviewWorkspace::SetLocked(bool locked)
{
    locked_ = locked;
    viewport()->update();
}

qint64 TfrxPreviewWorkspace::LayoutWidth() const
{
    // width() includes the vertical bar, so its extent is subtracted whether the bar is shown or
    // not, and the layout does not change when the bar appears. For example, 800 - 16 - 26 = 758.
    return qint64(width()) - style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 26;
}

void TfrxPreviewWorkspace::LayoutPages()
{
    pageList_.LayoutPages(LayoutWidth());
    // The ranges depend on the content size just computed, so they must be updated after the
    // layout.
    UpdateScrollRanges();
}

void TfrxPreviewWorkspace::UpdateScrollRanges()
{
    const QSize client = viewport()->size();
    // A zero-sized viewport would otherwise give a page step of 0.
    horizontalScrollBar()->setPageStep(std::max(client.width(), 1));
    verticalScrollBar()->setPageStep(std::max(client.height(), 1));
    // For example, content 2000 high in a 600-high viewport gives a vertical range of 0..1400.
    horizontalScrollBar()->setRange(0, clampToInt(pageList_.ContentWidth() - client.width()));
    verticalScrollBar()->setRange(0, clampToInt(pageList_.ContentHeight() - client.height()));
}

TfrxPageRect TfrxPreviewWorkspace::PageRect(int index) const
{
    return pageList_.PageRect(index, viewport()->width(), zoom_, rightToLeft_);
}

QPoint TfrxPreviewWorkspace::Offset() const
{
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void TfrxPreviewWorkspace::SetOffset(QPoint offset)
{
    horizontalScrollBar()->setValue(offset.x());
    verticalScrollBar()->setValue(offset.y());
}

void TfrxPreviewWorkspace::ScrollToPage(int pageNo)
{
    // Page numbers are 1-based and indices 0-based. A number outside the list does nothing.
    if (pageNo < 1 || pageNo > pageList_.Count())
        return;
    // For the first page the result can be negative, and ScrollToY clamps it to 0.
    ScrollToY(PageRect(pageNo - 1).Top - 10);
}

void TfrxPreviewWorkspace::ScrollToY(qint64 y)
{
    // setValue calls scrollContentsBy before it returns, and the flag keeps that call from
    // reporting the page back to the preview. A scroll the program makes itself therefore does not
    // echo into the other view.
    noScrollBack_ = true;
    verticalScrollBar()->setValue(clampToInt(y));
    noScrollBack_ = false;
}

void TfrxPreviewWorkspace::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), qColor(BackColor));
    TfrxCustomPreviewPages* pages = preview_->PreviewPages();
    // When locked, with no pages or with an empty list, only the background shows.
    if (locked_ || !pages || pageList_.Count() == 0)
        return;

    const QPoint offset = Offset();
    const QRect client = viewport()->rect();
    // Only pages within 40 indices of the page at the top edge are tried. With page index 100 at
    // the top this gives 60..140. If no page lies at that height (-1), the range is 0..39.
    const int first = std::max(0, pageList_.PageAtPoint(offset.y()) - 40);
    const int last = std::min(pageList_.Count() - 1, pageList_.PageAtPoint(offset.y()) + 40);
    for (int i = first; i <= last; ++i) {
        const TfrxPageRect plane = PageRect(i);
        const qint64 left = plane.Left - offset.x();
        const qint64 top = plane.Top - offset.y();
        // The visibility test runs in qint64, before any value is narrowed to int.
        if (left > client.right() || top > client.bottom() || plane.Right - offset.x() < 0
            || plane.Bottom - offset.y() < 0)
            continue;
        const QRect rect(int(left), int(top), int(plane.Right - plane.Left), int(plane.Bottom - plane.Top));
        if (!rect.intersects(event->rect()))
            continue;
        // pageNo_ is 1-based. The 2-pixel active frame is drawn one pixel outside the page's white
        // box.
        if (i + 1 == pageNo_) {
            painter.setPen(QPen(qColor(ActiveFrameColor), 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(rect.adjusted(-1, -1, 0, 0));
        }
        painter.setPen(qColor(FrameColor));
        painter.setBrush(Qt::white);
        // With a 1-pixel pen, drawRect covers one pixel more than the rectangle's size, so the
        // rectangle is shrunk to keep the frame within the page.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
        painter.save();
        // The clip keeps page content off its neighbours. save and restore limit the clip to this
        // page.
        painter.setClipRect(rect);
        try {
            PainterCanvas canvas(painter, 96, 96);
            // The page is drawn at the same zoom on both axes, with its top-left corner in
            // viewport coordinates as the origin.
            pages->DrawPage(i, canvas, zoom_, zoom_, double(left), double(top));
        } catch (...) {
            // A page that cannot be rebuilt must not take the window down; it
            // shows why instead of its content (a box per paint would never end).
            painter.setPen(Qt::red);
            painter.drawText(rect.adjusted(4, 4, -4, -4), Qt::TextWordWrap, DescribeCurrentException());
        }
        painter.restore();
        if (thumbnail_) {
            QFont font(QStringLiteral("Arial"));
            font.setPointSize(8);
            painter.setFont(font);
            const QString number = QStringLiteral(" %1 ").arg(i + 1);
            // Only the width of this box is used. The height comes from the font's line height, so
            // every number label is equally tall.
            const QRect box = QFontMetrics(font).boundingRect(number).translated(rect.left() + 1, rect.top() + 1);
            const QRect textBox(rect.left() + 1, rect.top() + 1, box.width(), QFontMetrics(font).height());
            painter.fillRect(textBox, qColor(BackColor));
            painter.setPen(Qt::white);
            painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, number);
        }
        if (const std::optional<QRect> found = preview_->FoundRect(i)) {
            // Inverting keeps the text readable on any background.
            const QRect mark(rect.left() + int(found->left() * zoom_) - 1, rect.top() + int(found->top() * zoom_),
                             int(found->width() * zoom_) + 2, int(found->height() * zoom_) + 1);
            painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            painter.fillRect(mark, Qt::white);
            // The mode is reset so that the next page is not drawn with XOR.
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
    }
}

void TfrxPreviewWorkspace::scrollContentsBy(int, int dy)
{
    // dx is ignored and the whole viewport is repainted instead of being shifted.
    viewport()->update();
    if (dy != 0 && !thumbnail_ && pageList_.Count() > 0) {
        // This is the 1-based page under the top edge. A -1 from PageAtPoint becomes 0, and the
        // max below turns it into 1.
        const int page = pageList_.PageAtPoint(verticalScrollBar()->value()) + 1;
        if (!noScrollBack_)
            preview_->PageScrolled(std::max(page, 1), this);
    }
}

void TfrxPreviewWorkspace::mousePressEvent(QMouseEvent* event)
{
    // A plain press clears the flag, so only a press that arrives as a double click marks its
    // release.
    doubleClick_ = false;
    pressAt(event);
}

void TfrxPreviewWorkspace::pressAt(QMouseEvent* event)
{
    // MousePressed is emitted for any button, even while locked or empty.
    if (!thumbnail_)
        emit preview_->MousePressed();
    // Only the left button starts a drag, and dragging_ is set nowhere else.
    if (pageList_.Count() > 0 && !locked_ && event->button() == Qt::LeftButton) {
        dragging_ = true;
        lastPoint_ = event->position().toPoint();
        if (!thumbnail_)
            viewport()->setCursor(Qt::ClosedHandCursor);
    }
}

void TfrxPreviewWorkspace::mouseMoveEvent(QMouseEvent* event)
{
    // In the thumbnail strip a press can set dragging_, but moves never scroll it.
    if (thumbnail_ || pageList_.Count() == 0 || locked_)
        return;
    const QPoint point = event->position().toPoint();
    if (dragging_) {
        // The content follows the mouse: moving 30 pixels down lowers the vertical value by 30.
        const QPoint delta = point - lastPoint_;
        lastPoint_ = point;
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta.x());
        verticalScrollBar()->setValue(verticalScrollBar()->value() - delta.y());
        return;
    }
    const QPoint offset = Offset();
    // This converts to a plane x. In right-to-left mode it is mirrored: viewport 800 wide, offset
    // 0 and point 100 give 700.
    const qint64 x = rightToLeft_ ? qint64(viewport()->width()) - offset.x() - point.x() : point.x() + offset.x();
    const int index = pageList_.PageAtPoint(point.y() + qint64(offset.y()), x);
    Qt::CursorShape cursor = Qt::OpenHandCursor;
    if (index >= 0) {
        const TfrxPageRect rect = PageRect(index);
        // The last two false arguments tell the preview this is a hover, not a click.
        cursor = preview_->ObjectOver(index, point.x(), point.y(), Qt::NoButton, zoom_,
                                      double(rect.Left - offset.x()), double(rect.Top - offset.y()), false, false);
    }
    // An arrow from the preview means no object wants a cursor, so the drag hand stays.
    viewport()->setCursor(cursor == Qt::ArrowCursor ? Qt::OpenHandCursor : cursor);
}

void TfrxPreviewWorkspace::mouseReleaseEvent(QMouseEvent* event)
{
    // Clicked is emitted even when locked or empty.
    if (!thumbnail_)
        emit preview_->Clicked();
    // The flag is read and cleared in one step, so it never outlives this release, even on the
    // early return below.
    const bool doubleClick = std::exchange(doubleClick_, false);
    if (pageList_.Count() == 0 || locked_)
        return;
    dragging_ = false;
    if (!thumbnail_)
        viewport()->setCursor(Qt::OpenHandCursor);
    releaseAt(event->position().toPoint(), event->button(), doubleClick);
    // DoubleClicked follows releaseAt, after the preview has handled the double click itself.
    if (doubleClick && !thumbnail_)
        emit preview_->DoubleClicked();
}

void TfrxPreviewWorkspace::mouseDoubleClickEvent(QMouseEvent* event)
{
    // This comes in place of the second press. The first release was the
    // click; the release that follows is the double click, and only that:
    // acting here as well would click once more (a drill-down group opened
    // by the click would close again).
    pressAt(event);
    doubleClick_ = true;
}

void TfrxPreviewWorkspace::releaseAt(QPoint point, Qt::MouseButton button, bool doubleClick)
{
    const QPoint offset = Offset();
    const qint64 x = rightToLeft_ ? qint64(viewport()->width()) - offset.x() - point.x() : point.x() + offset.x();
    const int index = pageList_.PageAtPoint(point.y() + qint64(offset.y()), x);
    // A release outside every page selects nothing.
    if (index < 0)
        return;
    // The view clicked in stays where it is; the other view follows.
    preview_->PageScrolled(index + 1, this);
    // In the thumbnails, and with the right button, the release only selects the page.
    if (thumbnail_ || button == Qt::RightButton)
        return;
    const TfrxPageRect rect = PageRect(index);
    const Qt::CursorShape cursor = preview_->ObjectOver(index, point.x(), point.y(), button, zoom_,
                                                        double(rect.Left - offset.x()),
                                                        double(rect.Top - offset.y()), true, doubleClick);
    viewport()->setCursor(cursor == Qt::ArrowCursor ? Qt::OpenHandCursor : cursor);
}

void TfrxPreviewWorkspace::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    // A delta with both axes set counts as vertical.
    const bool horizontal = delta.y() == 0 && delta.x() != 0;
    // The Control state is passed on, and the preview decides what it changes.
    preview_->WheelScroll(horizontal ? delta.x() : delta.y(), horizontal,
                          event->modifiers().testFlag(Qt::ControlModifier));
    // Accepted, so the wheel does not also reach the parent widgets.
    event->accept();
}

void TfrxPreviewWorkspace::keyPressEvent(QKeyEvent* event)
{
    // Ignored, the key travels up to the preview control, which owns the key
    // table; the scroll area's own arrow and page keys would use other steps.
    event->ignore();
}

void TfrxPreviewWorkspace::resizeEvent(QResizeEvent* event)
{
    // The base class runs first so that the viewport has its new size before the layout reads it.
    QAbstractScrollArea::resizeEvent(event);
    LayoutPages();
    // Both of these zoom modes depend on the window size, so the preview updates its pages after a
    // resize.
    if (preview_->ZoomMode() == zmWholePage || preview_->ZoomMode() == zmPageWidth)
        preview_->UpdatePages();
}
