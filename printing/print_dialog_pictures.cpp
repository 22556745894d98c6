/*
 * Paints the print dialog's pictures with QPainter into pixmaps: the collate picture and one icon
 * per print mode at ratios 1 and 2. Both are built with paintedPixmap from small drawing routines
 * that share sheet, page and arrow helpers. PrintModeDelegate lays each mode entry out with its
 * picture at a fixed inset and its text at a fixed offset. PrintModeBox uses that delegate for the
 * drop-down list and again to paint its closed face, so the two look alike. The box's size hint is
 * taken from the delegate's largest entry.
 */
#include "printing/print_dialog_pictures.h"

#include "resources/resources.h"

#include <QApplication>
#include <QPainter>
#include <QPolygonF>
#include <QStylePainter>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

const QColor kInk(0x30, 0x3a, 0x48);
const QColor kSheet(0xff, 0xff, 0xff);
// The shadow is kInk with alpha, so the background shows through it.
const QColor kShadow(0x30, 0x3a, 0x48, 0x50);
const QColor kPage(0xd6, 0xe6, 0xf7);
const QColor kPageText(0x6f, 0x86, 0xa3);
const QColor kAccent(0x2a, 0x6f, 0xb8);
const QColor kCut(0xc0, 0x28, 0x28);

// The space an entry leaves before its text, and the picture's inset in it.
constexpr int kTextOffset = 74;
// The 64-pixel picture at inset 4 ends at 68, which leaves a 6-pixel gap before the text at 74.
constexpr int kPictureInset = 4;
constexpr QSize kModeSize(64, 32);

// Sheets of the collate picture and how far each lies past the one below.
constexpr double kCollateSheetW = 15;
constexpr double kCollateSheetH = 20;
// A stack of three sheets spans 15 + 2*10 = 35 by 20 + 2*4 = 28, which fits the 90 by 30 picture.
constexpr double kCollateStepX = 10;
constexpr double kCollateStepY = 4;
constexpr QSize kCollateSize(90, 30);

// A sheet of printer paper, lying on a faint shadow.
void sheet(QPainter& p, const QRectF& r)
{
    // The shadow is drawn first, 1.5 pixels down and right, so the sheet covers it except along
    // those two edges.
    p.setPen(Qt::NoPen);
    p.setBrush(kShadow);
    p.drawRect(r.translated(1.5, 1.5));
    p.setPen(QPen(kInk, 1));
    p.setBrush(kSheet);
    p.drawRect(r);
}

// A report page: tinted, with lines of text when there is room for them.
void page(QPainter& p, const QRectF& r, bool text = true)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPage);
    p.drawRect(r);
    // Pages narrower than 7 get no lines. Otherwise a line runs every 3 pixels, 2 pixels in from
    // each side. For example, a page at top 5.5 with height 21 gets six lines, at 8.5 through
    // 23.5.
    if (!text || r.width() < 7)
        return;
    p.setPen(QPen(kPageText, 1));
    for (double y = r.top() + 3; y <= r.bottom() - 2; y += 3)
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
}

void arrow(QPainter& p, QPointF from, QPointF to, double head, double width, const QColor& colour = kAccent)
{
    const QLineF line(from, to);
    // from and to must differ, because the direction is divided by the distance between them.
    const QPointF unit = (to - from) / line.length();
    const QPointF normal(-unit.y(), unit.x());
    const QPointF base = to - unit * head;
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
    // The flat-capped shaft runs half a pixel past the head's base, so no gap shows between it and
    // the triangle.
    p.drawLine(from, base + unit * 0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(QPolygonF{to, base + normal * head * 0.7, base - normal * head * 0.7});
}

// The arrow from the report's pages to the sheets they come out on, in ink
// so that it stays visible on a selected entry's background.
void becomes(QPainter& p)
{
    // Spans the space between the report pages on the left and the sheets, which start at about x
    // 40.
    arrow(p, QPointF(29.5, 16), QPointF(38, 16), 4.5, 2, kInk);
}

void drawDefault(QPainter& p)
{
    // Half-pixel coordinates put 1-pixel lines on pixel centres, so they stay sharp under
    // antialiasing.
    page(p, QRectF(8.5, 5.5, 15, 21));
    becomes(p);
    sheet(p, QRectF(42.5, 3.5, 19, 25));
    page(p, QRectF(44.5, 5.5, 15, 21));
}

void drawSplit(QPainter& p)
{
    // One page, cut by dashed lines into four parts, each coming out on its own sheet.
    page(p, QRectF(1.5, 1.5, 25, 29));
    QPen cut(kCut, 1);
    cut.setDashPattern({3, 2});
    p.setPen(cut);
    p.drawLine(QPointF(14.5, 1.5), QPointF(14.5, 30.5));
    p.drawLine(QPointF(1.5, 16.5), QPointF(26.5, 16.5));
    becomes(p);
    for (const QPointF at : {QPointF(40.5, 1.5), QPointF(52.5, 1.5), QPointF(40.5, 17.5), QPointF(52.5, 17.5)}) {
        const QRectF r(at, QSizeF(10, 13));
        sheet(p, r);
        page(p, r);
    }
}

void drawJoin(QPainter& p)
{
    // Four small pages coming out together on one sheet.
    for (const QPointF at : {QPointF(3.5, 3.5), QPointF(15.5, 3.5), QPointF(3.5, 17.5), QPointF(15.5, 17.5)})
        page(p, QRectF(at, QSizeF(9, 11)));
    becomes(p);
    sheet(p, QRectF(41.5, 1.5, 20, 28));
    for (const QPointF at : {QPointF(43.5, 3.5), QPointF(52.5, 3.5), QPointF(43.5, 16.5), QPointF(52.5, 16.5)})
        page(p, QRectF(at, QSizeF(7, 11)));
}

void drawScale(QPainter& p)
{
    page(p, QRectF(9.5, 9.5, 11, 14));
    becomes(p);
    sheet(p, QRectF(41.5, 1.5, 20, 28));
    // The large page has no text lines, so the dotted box and the arrows stay readable.
    page(p, QRectF(43.5, 3.5, 16, 24), false);
    // The page's own size in the middle, and arrows out to the size it takes.
    const QRectF own(48.5, 11.5, 7, 8);
    p.setPen(QPen(kInk, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(own);
    arrow(p, own.topLeft(), QPointF(44.5, 4.5), 3, 1.2);
    arrow(p, own.topRight(), QPointF(58.5, 4.5), 3, 1.2);
    arrow(p, own.bottomLeft(), QPointF(44.5, 26.5), 3, 1.2);
    arrow(p, own.bottomRight(), QPointF(58.5, 26.5), 3, 1.2);
}

// One stack of numbered sheets, the first at the back.
void stack(QPainter& p, double x, double y, std::initializer_list<int> numbers)
{
    QFont font = QApplication::font();
    // The same bold 9-pixel font is used for every digit.
    font.setPixelSize(9);
    font.setBold(true);
    p.setFont(font);
    for (int number : numbers) {
        const QRectF r(x + 0.5, y + 0.5, kCollateSheetW, kCollateSheetH);
        p.setPen(QPen(kInk, 1));
        p.setBrush(kSheet);
        p.drawRect(r);
        // The digit sits in the strip the next sheet leaves uncovered.
        p.drawText(QRectF(r.left() + 1, r.top() + 1, kCollateStepX - 1.5, 10), Qt::AlignCenter,
                   QString::number(number));
        x += kCollateStepX;
        y += kCollateStepY;
    }
}

// The texts of the modes, in the order of TfrxPrintMode.
const char* const kModeKeys[] = {"pmDefault", "pmSplit", "pmJoin", "pmScale"};

QPixmap paintedPixmap(QSize size, qreal ratio, const std::function<void(QPainter&)>& draw)
{
    // The pixmap holds size times ratio device pixels, such as 128 by 64 for 64 by 32 at ratio 2.
    // The painter is scaled so the drawing routines work in logical units.
    QPixmap pixmap(size * ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(ratio, ratio);
    draw(painter);
    painter.end();
    // The ratio is set only after painting, so the manual scale is the only one applied, and Qt
    // then shows the pixmap at its logical size.
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

} // namespace

QPixmap CollatePicture(bool collated, qreal devicePixelRatio)
{
    return paintedPixmap(kCollateSize, devicePixelRatio, [collated](QPainter& p) {
        const int sheets = collated ? 3 : 2;
        const int stacks = collated ? 2 : 3;
        const double stackW = kCollateSheetW + kCollateStepX * (sheets - 1);
        const double stackH = kCollateSheetH + kCollateStepY * (sheets - 1);
        const double gap = collated ? 8 : 6;
        // Stacks are centred in the picture. Collated: two stacks 35 wide with an 8 gap give x =
        // floor((89 - 78) / 2) = 5 and y = 0. Uncollated: three stacks 25 wide with 6 gaps give x
        // = 1 and y = floor((29 - 24) / 2) = 2.
        double x = std::floor((kCollateSize.width() - 1 - (stacks * stackW + (stacks - 1) * gap)) / 2);
        const double y = std::floor((kCollateSize.height() - 1 - stackH) / 2);
        for (int i = 0; i < stacks; ++i, x += stackW + gap) {
            if (collated)
                stack(p, x, y, {1, 2, 3});
            else
                stack(p, x, y, {i + 1, i + 1});
        }
    });
}

QSize PrintModePictureSize()
{
    return kModeSize;
}

QIcon PrintModePicture(TfrxPrintMode mode)
{
    void (*draw)(QPainter&) = nullptr;
    switch (mode) {
    case pmDefault:
        draw = drawDefault;
        break;
    case pmSplit:
        draw = drawSplit;
        break;
    case pmJoin:
        draw = drawJoin;
        break;
    case pmScale:
        draw = drawScale;
        break;
    }
    QIcon icon;
    // A value outside the four modes gives an empty icon.
    if (!draw)
        return icon;
    for (qreal ratio : {1, 2})
        icon.addPixmap(paintedPixmap(kModeSize, ratio, draw));
    return icon;
}

QRect PrintModeDelegate::PictureRect(const QStyleOptionViewItem& option) const
{
    const QRect& r = option.rect;
    // 4 pixels in from the left and centred vertically. For example, an entry 36 high puts the
    // picture 2 pixels down.
    return QRect(QPoint(r.left() + kPictureInset, r.top() + (r.height() - kModeSize.height()) / 2), kModeSize);
}

QRect PrintModeDelegate::TextRect(const QStyleOptionViewItem& option) const
{
    const QRect& r = option.rect;
    // Runs from 74 pixels in to 4 pixels short of the right edge, and is never narrower than zero.
    return QRect(r.left() + kTextOffset, r.top(), std::max(0, r.width() - kTextOffset - kPictureInset), r.height());
}

void PrintModeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The entry's background and selection as the style draws them, without
    // the style's own placing of icon and text.
    QStyleOptionViewItem background = opt;
    // Text and icon are stripped, so the style draws only the panel and the selection. The
    // delegate places both itself.
    background.text.clear();
    background.icon = QIcon();
    background.features &= ~QStyleOptionViewItem::HasDecoration;
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);

    const bool enabled = opt.state & QStyle::State_Enabled;
    opt.icon.paint(painter, PictureRect(opt), Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled);

    const QPalette::ColorGroup group = enabled ? QPalette::Normal : QPalette::Disabled;
    const bool selected = opt.state & QStyle::State_Selected;
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    const QRect textRect = TextRect(opt);
    // Text too wide for the text area is cut with an ellipsis at the right.
    const QString text = opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, textRect.width());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter->restore();
}

QSize PrintModeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const int textWidth = opt.fontMetrics.horizontalAdvance(opt.text);
    // Width is 74 + text + 8. Height is the larger of 36 and the font height plus 4.
    return QSize(kTextOffset + textWidth + 2 * kPictureInset,
                 std::max(kModeSize.height() + 4, opt.fontMetrics.height() + 4));
}

PrintModeBox::PrintModeBox(QWidget* parent) : QComboBox(parent)
{
    // Casts each int in pmDefault to pmScale to the enum. The key table supplies the text for each
    // value.
    for (int mode = pmDefault; mode <= pmScale; ++mode)
        addItem(PrintModePicture(TfrxPrintMode(mode)), Resources().Get(QString::fromLatin1(kModeKeys[mode])));
    // Matches the icon size to the pictures, so list and box reserve room for them.
    setIconSize(PrintModePictureSize());
    setItemDelegate(new PrintModeDelegate(this));
}

QRect PrintModeBox::EntryRect() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
}

QSize PrintModeBox::sizeHint() const
{
    QStyleOptionViewItem item;
    item.initFrom(this);
    QSize entry;
    for (int row = 0; row < count(); ++row)
        entry = entry.expandedTo(itemDelegate()->sizeHint(item, model()->index(row, modelColumn(), rootModelIndex())));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The style turns the entry size into a whole box size, never smaller than QComboBox's own
    // hint.
    return style()->sizeFromContents(QStyle::CT_ComboBox, &option, entry, this).expandedTo(QComboBox::sizeHint());
}

void PrintModeBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The frame and the drop-down button without the style's own label.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // With no current entry, only the empty frame is drawn.
    if (currentIndex() < 0)
        return;
    QStyleOptionViewItem item;
    item.initFrom(this);
    item.widget = this;
    item.rect = EntryRect();
    // The closed box is a button face, so the delegate's text colour becomes the button text
    // colour, for the disabled state too.
    item.palette.setColor(QPalette::Text, palette().color(QPalette::ButtonText));
    item.palette.setColor(QPalette::Disabled, QPalette::Text, palette().color(QPalette::Disabled, QPalette::ButtonText));
    itemDelegate()->paint(&painter, item, model()->index(currentIndex(), modelColumn(), rootModelIndex()));
}
