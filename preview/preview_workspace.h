// One view of the preview: the page view or the thumbnail strip. Lays the
// pages out, scrolls over them, paints the visible ones and passes the mouse
// and keys on to the preview control.
#pragma once

#include "core/color.h"
#include "preview/page_list.h"

#include <QAbstractScrollArea>
#include <QPoint>

class TfrxPreview;

class TfrxPreviewWorkspace : public QAbstractScrollArea {
    Q_OBJECT
public:
    TfrxPreviewWorkspace(TfrxPreview* preview, bool thumbnail, QWidget* parent = nullptr);

    bool IsThumbnail() const { return thumbnail_; }
    TfrxPageList& PageList() { return pageList_; }
    const TfrxPageList& PageList() const { return pageList_; }
    double Zoom() const { return zoom_; }
    void SetZoom(double zoom) { zoom_ = zoom; }
    int PageNo() const { return pageNo_; }
    // Changes the current page; scrolls to it unless told not to.
    void SetPageNo(int pageNo, bool scroll);
    bool Locked() const { return locked_; }
    void SetLocked(bool locked);
    bool RightToLeft() const { return rightToLeft_; }
    void SetRightToLeft(bool value) { rightToLeft_ = value; }

    TColor BackColor = 0x808080;
    TColor FrameColor = 0;
    TColor ActiveFrameColor = 0x804020;

    // The width the rows are filled to.
    qint64 LayoutWidth() const;
    void LayoutPages();
    void UpdateScrollRanges();
    // The page's rectangle in the laid-out plane.
    TfrxPageRect PageRect(int index) const;
    QPoint Offset() const;
    void SetOffset(QPoint offset);
    // Brings the page's top 10 pixels below the window top.
    void ScrollToPage(int pageNo);
    void ScrollToY(qint64 y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void pressAt(QMouseEvent* event);
    void releaseAt(QPoint point, Qt::MouseButton button, bool doubleClick);

    TfrxPreview* preview_;
    bool thumbnail_;
    TfrxPageList pageList_;
    double zoom_ = 1.0;
    int pageNo_ = 1;
    bool locked_ = false;
    bool rightToLeft_ = false;
    bool dragging_ = false;
    // The press was the second of a double click: its release is the double click.
    bool doubleClick_ = false;
    bool noScrollBack_ = false;
    QPoint lastPoint_;
};
