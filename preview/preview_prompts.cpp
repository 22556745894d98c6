#include "preview/preview_prompts.h"

#include "preview/dialog_fit.h"
#include "resources/resources.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace {

// A message box sizes itself to its text: a short message makes a box so
// narrow that the window manager cuts its title. A spacer across the box's
// grid keeps it as wide as the title bar needs.
QMessageBox::StandardButton showMessage(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                        const QString& text, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, title, text, buttons, parent);
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(TitleBarWidth(title), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    return QMessageBox::StandardButton(box.exec());
}

} // namespace

PreviewPrompts& previewPrompts()
{
    static PreviewPrompts prompts = [] {
        PreviewPrompts p;
        // The dialog's own overwrite question is off: the preview asks about
        // the name it really writes, which may differ from the one chosen.
        p.saveFileName = [](QWidget* parent, const QString& filter, const QString& start) {
            return QFileDialog::getSaveFileName(parent, QString(), start, filter, nullptr,
                                                QFileDialog::DontConfirmOverwrite);
        };
        p.openFileName = [](QWidget* parent, const QString& filter, const QString& start) {
            return QFileDialog::getOpenFileName(parent, QString(), start, filter, nullptr,
                                                QFileDialog::ReadOnly);
        };
        p.confirm = [](QWidget* parent, const QString& text) {
            return showMessage(parent, QMessageBox::Question, QApplication::applicationDisplayName(), text,
                               QMessageBox::Yes | QMessageBox::No)
                == QMessageBox::Yes;
        };
        p.inform = [](QWidget* parent, const QString& text) {
            showMessage(parent, QMessageBox::Information, QApplication::applicationDisplayName(), text,
                        QMessageBox::Ok);
        };
        p.error = [](QWidget* parent, const QString& text) {
            showMessage(parent, QMessageBox::Critical, Resources().Get(QStringLiteral("mbError")), text,
                        QMessageBox::Ok);
        };
        return p;
    }();
    return prompts;
}
