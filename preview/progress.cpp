/*
 * A frameless dialog of fixed pixel geometry that shows a message, a bar and a Cancel button.
 * Constructing it disables the window that is active at that moment. That window is enabled again
 * when the dialog is hidden or destroyed, whichever comes first. Execute shows it centred over the
 * owner's window. Execute, SetPosition and Tick all pump events, so a task that calls them
 * regularly keeps the dialog painted and Cancel responsive, and should check Terminated to stop.
 */
#include "preview/progress.h"

#include "resources/resources.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TfrxProgress::TfrxProgress(QWidget* owner)
    : QDialog(nullptr, Qt::FramelessWindowHint | Qt::Dialog), owner_(owner)
{
    setFixedSize(271, 101);
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setGeometry(0, 0, 271, 101);
    label_ = new QLabel(panel);
    label_->setAlignment(Qt::AlignCenter);
    label_->setGeometry(17, 15, 237, 16);
    bar_ = new QProgressBar(panel);
    bar_->setGeometry(17, 37, 237, 17);
    bar_->setTextVisible(false);
    bar_->setRange(0, 100);
    bar_->setValue(0);
    cancelB_ = new QPushButton(Resources().GetById(2), panel);
    cancelB_->setGeometry(98, 64, 75, 25);
    // close hides the dialog, and hideEvent then enables the disabled window again.
    connect(cancelB_, &QPushButton::clicked, this, [this] {
        terminated_ = true;
        close();
    });
    // The window that was active waits until the work is done.
    disabled_ = QApplication::activeWindow();
    if (disabled_)
        disabled_->setEnabled(false);
}

TfrxProgress::~TfrxProgress()
{
    enableOwner();
}

void TfrxProgress::enableOwner()
{
    if (disabled_)
        disabled_->setEnabled(true);
    // Cleared so that the second call, on hide and then on destruction, does nothing.
    disabled_.clear();
}

void TfrxProgress::Execute(int maxValue, const QString& message, bool showBar, bool showCancel)
{
    terminated_ = false;
    cancelB_->setVisible(showCancel);
    bar_->setVisible(showBar);
    // Without the bar, the label moves down into the middle of the panel.
    label_->move(17, showBar ? 15 : 35);
    // A negative maximum is treated as 0.
    bar_->setRange(0, std::max(maxValue, 0));
    bar_->setValue(0);
    SetMessage(message);
    // The dialog is centred over the owner's top-level window, or else over the disabled one. If
    // there is neither, it stays where it is.
    if (QWidget* window = owner_ ? owner_->window() : disabled_.data())
        move(window->geometry().center() - rect().center());
    show();
    raise();
    // Events are processed so the dialog paints before the caller's work blocks the event loop.
    QCoreApplication::processEvents();
}

void TfrxProgress::SetMessage(const QString& text)
{
    label_->setText(text);
    // repaint draws the label at once instead of waiting for the event loop.
    label_->repaint();
}

void TfrxProgress::SetPosition(int position)
{
    bar_->setValue(position);
    raise();
    QCoreApplication::processEvents();
}

void TfrxProgress::Tick()
{
    // Tick stops at the maximum instead of running past it.
    if (bar_->value() < bar_->maximum())
        SetPosition(bar_->value() + 1);
}

void TfrxProgress::hideEvent(QHideEvent* event)
{
    enableOwner();
    QDialog::hideEvent(event);
}

void TfrxProgress::mousePressEvent(QMouseEvent* event)
{
    // The window has no title bar, so it can be dragged by any point.
    dragFrom_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void TfrxProgress::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - dragFrom_);
}
