// The pictures of the print dialog, drawn by the program itself: the sheets
// beside "Разобрать по копиям" and the print modes of the mode list, whose
// entries show the picture with the text 74 pixels to the right, in the
// drop-down list and on the closed box alike.
#pragma once

#include "report/report_options.h"

#include <QComboBox>
#include <QIcon>
#include <QPixmap>
#include <QStyledItemDelegate>

// Two stacks "1 2 3" "1 2 3" when collated, three stacks "1 1" "2 2" "3 3"
// when not; the size is the same either way, so the label does not move.
QPixmap CollatePicture(bool collated, qreal devicePixelRatio = 1);

// The picture of a print mode at 64 x 32: what the report's pages become on
// the sheets. Also at twice the size for screens that scale.
QIcon PrintModePicture(TfrxPrintMode mode);
QSize PrintModePictureSize();

// Draws an entry of the mode list: its picture at the left, its text from 74
// pixels past the entry's left edge.
class PrintModeDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Where the picture and the text of an entry go.
    QRect PictureRect(const QStyleOptionViewItem& option) const;
    QRect TextRect(const QStyleOptionViewItem& option) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The print-mode box: the four modes with their pictures, the chosen one drawn
// on the closed box as the list draws it.
class PrintModeBox : public QComboBox {
    Q_OBJECT
public:
    explicit PrintModeBox(QWidget* parent = nullptr);

    // Where the closed box draws its chosen entry.
    QRect EntryRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
