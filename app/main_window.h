// The program's main window: owns the protocol report and its value provider,
// opens the preview as soon as it exists and closes when the preview closes.
// It has no content of its own.
#pragma once

#include "app/protocol_values.h"
#include "report/report.h"

#include <QWidget>

class TReportForm : public QWidget {
    Q_OBJECT
public:
    // The data-file path is resolved already; `templateFile` empty means the
    // built-in protocol. A `preparedFile` is shown instead of preparing one.
    TReportForm(const QString& dataFilePath, const QString& templateFile, const QString& preparedFile = {},
                QWidget* parent = nullptr);

    TfrxReport& frxReport1() { return report_; }
    // The creation event: prepares the protocol (or loads the prepared
    // report) in the modal preview and returns when the preview has closed.
    void FormCreate();
    // The preview closed: the close request for this window is queued.
    void frxReport1ClosePreview();
    bool Closed() const { return closed_; }
    // A line the preview's status bar shows when it opens (empty: none).
    void SetStartNotice(const QString& text) { startNotice_ = text; }

signals:
    void ClosedSignal();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ProtocolValues values_;
    TfrxReport report_;
    QString preparedFile_;
    QString startNotice_;
    bool closed_ = false;
};
