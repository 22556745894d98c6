#include "preview/preview_prompts.h"

#include "resources/resources.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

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
            return QMessageBox::question(parent, QApplication::applicationDisplayName(), text)
                == QMessageBox::Yes;
        };
        p.inform = [](QWidget* parent, const QString& text) {
            QMessageBox::information(parent, QApplication::applicationDisplayName(), text);
        };
        p.error = [](QWidget* parent, const QString& text) {
            QMessageBox::critical(parent, Resources().Get(QStringLiteral("mbError")), text);
        };
        return p;
    }();
    return prompts;
}
