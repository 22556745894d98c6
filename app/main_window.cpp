#include "app/main_window.h"

#include "app/document_kind.h"
#include "app/protocol_template.h"

#include "preview/preview.h"
#include "preview/preview_form.h"
#include "resources/resources.h"

#include <QApplication>
#include <QCloseEvent>

TReportForm::TReportForm(const QString& dataFilePath, const QString& templateFile, const QString& preparedFile,
                         QWidget* parent)
    : QWidget(parent), values_(dataFilePath), preparedFile_(preparedFile)
{
    setWindowTitle(Resources().Get(QStringLiteral("clMainWindowTitle")));
    setGeometry(192, 135, 378, 232);
    LoadReportTemplate(report_, templateFile);
    ConnectProtocolValues(report_, values_,
                          templateFile.isEmpty() ? ValueScope::EveryName : ValueScope::DataKeysAndVariables);
    NameProtocolReport(report_, values_);
    report_.OnClosePreview = [this](TfrxComponent*) { frxReport1ClosePreview(); };
    // The preview names the data file in its title: the operator sees which
    // run the protocol shows.
    report_.OnPreview = [this](TfrxComponent*) {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<TfrxPreviewForm*>(widget); form && form->Report() == &report_) {
                form->SetDocumentFile(preparedFile_.isEmpty() ? values_.DataFilePath() : preparedFile_);
                // An opened prepared report is no run of the protocol: what
                // would prepare the protocol again leaves its pages alone.
                if (!preparedFile_.isEmpty())
                    form->Preview()->SetLoadedFile(preparedFile_);
                if (!startNotice_.isEmpty())
                    form->ShowNotice(startNotice_);
            }
    };
}

void TReportForm::FormCreate()
{
    if (preparedFile_.isEmpty()) {
        report_.ShowReport(true);
        return;
    }
    LoadPreparedReport(report_, preparedFile_);
    report_.ShowPreparedReport();
}

void TReportForm::frxReport1ClosePreview()
{
    // Posted, not sent: the modal preview is still on its way out.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TReportForm::closeEvent(QCloseEvent* event)
{
    closed_ = true;
    event->accept();
    emit ClosedSignal();
}
