// Base of every export format: the options all formats share, the file the
// pass writes (a temporary file beside the target, renamed only on success)
// and the operations the export pass calls, page by page and object by object.
#pragma once

#include "report/component.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QIODevice;
class OutputFile;
class TfrxReportPage;

// Thrown to unwind an export pass that the user cancelled. Not an Exception:
// it carries nothing to report.
class EExportTerminated {};

class TfrxCustomExportFilter : public TfrxComponent {
    VANTOR_PERSISTENT(TfrxCustomExportFilter)
public:
    // An unregistered filter stays out of the export menu (a private
    // instance made by a dialog).
    explicit TfrxCustomExportFilter(TfrxComponent* owner = nullptr, bool unregistered = false);
    ~TfrxCustomExportFilter() override;

    bool CurrentPageOnly = false;
    bool ExportNotPrintable = false;
    QString FileName;
    bool Unregistered() const { return unregistered_; }
    QString PageRange;
    TfrxReport* Report = nullptr;
    bool ShowDialog = true;
    // Written instead of FileName when set; not owned, left open.
    QIODevice* OutputStream = nullptr;
    bool UseFileCache = true;
    QString DefaultPath;
    bool Subordinate = false;
    bool ShowProgress = true;
    QString FileExtension;
    QString FileFilter;
    bool SuppressPageHeadersFooters = false;
    QString DialogCaption;
    bool OverwritePrompt = false;
    // Every file the last pass produced (the mail export attaches them all).
    QStringList OutputFiles;
    std::function<void(TfrxCustomExportFilter* sender)> OnBeginExport;
    double CreationTime = 0;
    bool DataOnly = false;

    // The menu text.
    virtual QString ExportDescription() const { return {}; }
    // 1 = OK, 2 = Cancel. Runs the dialog installed for the filter's class
    // (SetExportDialog); without one, or with an OutputStream, 1.
    virtual int ShowSetupDialog();
    // False ends the pass before any page (nothing to write to).
    virtual bool StartExport() { return true; }
    virtual void ExportComponent(TfrxComponent* component) = 0;
    // Runs whenever StartExport returned true; Cancelled() tells whether the
    // pass is being abandoned, in which case nothing needs writing.
    virtual void EndExport() {}
    virtual void EndExportPage(TfrxReportPage* /*page*/, int /*index*/) {}
    virtual void StartExportPage(TfrxReportPage* /*page*/, int /*index*/) {}

    // Whether the filter may take each page as the engine finishes it, on a
    // thread of its own, while the engine runs (PrepareAndExport): drawing a
    // page, it reads nothing of the report or the prepared pages but the
    // page it is given, except for links to anchors, which the pass draws
    // only once the run has ended.
    virtual bool ExportsBesideEngine() const { return false; }
    // Whether the finished file is handed to the desktop afterwards.
    virtual bool OpenAfterExportRequested() const { return false; }
    // Called once the pass's file is in place: what a format does with its
    // finished file besides opening it (the dot-matrix export prints it).
    // `direct` tells a device or pipe that was written into, not a file to
    // read back. An Exception fails the pass; the file stays where it is.
    virtual void OutputFinished(bool /*direct*/) {}

    // The common file naming of the file-producing filters: a subordinate
    // filter takes a temporary name, a bare name goes to DefaultPath. False
    // when there is neither a name nor a stream.
    bool PrepareFileName();
    // The device to write to: OutputStream, or a temporary file beside
    // FileName that becomes FileName only when the pass succeeds. Raises
    // Exception naming the file when it cannot be created.
    QIODevice& BeginOutput();
    // Set by the export pass before EndExport when the pass is abandoned
    // (cancelled or failed); the output is then discarded, never renamed.
    bool Cancelled() const { return cancelled_; }
    void SetCancelled(bool value) { cancelled_ = value; }
    // Called by the export pass after EndExport: puts the finished file in
    // place and lists it in OutputFiles, or throws the temporary file away.
    // Raises Exception when the file cannot be put in place.
    void FinishOutput(bool success);

private:
    bool unregistered_ = false;
    bool cancelled_ = false;
    std::unique_ptr<OutputFile> file_;
};

// The setup dialog of a filter class, installed by the windowed layer (the
// export libraries never show windows themselves). Returns 1 for OK, 2 for Cancel.
using ExportDialog = std::function<int(TfrxCustomExportFilter& filter)>;
void SetExportDialog(const QString& className, ExportDialog dialog);
