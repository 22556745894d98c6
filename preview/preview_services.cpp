#include "preview/preview_services.h"

#include "preview/password_form.h"
#include "preview/preview.h"
#include "preview/preview_form.h"
#include "preview/preview_prompts.h"
#include "report/custom_preview_pages.h"
#include "report/report.h"
#include "report/report_services.h"
#include "script/message_presenter.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace {

void showPreview(TfrxReport* report, bool prepare)
{
    if (prepare)
        report->PreviewPages()->Clear();
    auto* form = new TfrxPreviewForm;
    QPointer<TfrxPreviewForm> guard(form);
    form->SetReport(report);
    form->InitWindow();
    if (report->OnPreview)
        report->OnPreview(report);
    if (prepare) {
        // The window is on screen before the first page is made, and fills
        // as the pages come.
        QTimer::singleShot(50, form, [form] { form->PrepareInWindow(); });
    }
    if (report->PreviewOptions().Modal) {
        form->exec();
        delete guard.data();
        return;
    }
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
}

} // namespace

void RegisterPreviewServices()
{
    reportServices().showPreview = showPreview;
    SetErrorPresenter([](const QString&, const QString& text) {
        previewPrompts().error(QApplication::activeWindow(), text);
    });
    SetPasswordPrompt([] { return TfrxPasswordForm::Ask(); });
    // A script's ShowMessage becomes a message box over the window in front.
    SetMessagePresenter([](const QString& text) { previewPrompts().inform(QApplication::activeWindow(), text); });
}
