// The small window that shows how far printing or exporting has got and lets
// the operator cancel; the window that was active is disabled meanwhile.
#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;

class TfrxProgress : public QDialog {
    Q_OBJECT
public:
    // `owner` is the window it is centred over; it is no parent, so that
    // disabling the active window never disables this one.
    explicit TfrxProgress(QWidget* owner = nullptr);
    ~TfrxProgress() override;

    void Execute(int maxValue, const QString& message, bool showBar, bool showCancel);
    void SetMessage(const QString& text);
    void SetPosition(int position);
    void Tick();
    bool Terminated() const { return terminated_; }

    QLabel* MessageL() const { return label_; }
    QProgressBar* Bar() const { return bar_; }
    QPushButton* CancelB() const { return cancelB_; }

protected:
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void enableOwner();

    QLabel* label_;
    QProgressBar* bar_;
    QPushButton* cancelB_;
    QPointer<QWidget> owner_;
    QPointer<QWidget> disabled_;
    QPoint dragFrom_;
    bool terminated_ = false;
};
