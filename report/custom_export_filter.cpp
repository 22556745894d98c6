/*
 * Implements the file handling that all export filters share. Each filter registers itself for its
 * lifetime unless it was made unregistered. Setup dialogs are looked up by class name in a
 * process-wide map. A pass calls PrepareFileName, then BeginOutput, writes its output, calls
 * SetCancelled if it is abandoned, and ends with FinishOutput. FinishOutput either commits the
 * OutputFile and records its name, or cancels it.
 */
#include "report/custom_export_filter.h"

#include "core/exception.h"
#include "platform/open_document.h"
#include "platform/output_file.h"
#include "platform/temp_file.h"
#include "report/registries.h"
#include "report/report.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>

namespace {

std::map<QString, ExportDialog>& exportDialogs()
{
    // A function-local static, so the map exists whenever SetExportDialog is first called,
    // whatever the order of static initialisation.
    static std::map<QString, ExportDialog> dialogs;
    return dialogs;
}

QString withExtension(const QString& path, const QString& extension)
{
    const QFileInfo info(path);
    // QFileInfo reports "." as the path of a bare name. That "." is dropped unless the path itself
    // began with "./". With extension ".pdf", "tmp1.tmp" becomes "tmp1.pdf", and "/tmp/a.b.tmp"
    // becomes "/tmp/a.b.pdf", because only the last suffix goes.
    const QString dir = info.path() == QStringLiteral(".") && !path.startsWith(QStringLiteral("./"))
                            ? QString()
                            : info.path() + QLatin1Char('/');
    return dir + info.completeBaseName() + extension;
}

} // namespace

TfrxCustomExportFilter::TfrxCustomExportFilter(TfrxComponent* owner, bool unregistered)
    : TfrxComponent(owner), unregistered_(unregistered)
{
    // Registration here is paired with the destructor's Unregister, which checks the same flag.
    if (!unregistered_)
        frxExportFilters().Register(this);
}

TfrxCustomExportFilter::~TfrxCustomExportFilter()
{
    if (!unregistered_)
        frxExportFilters().Unregister(this);
}

int TfrxCustomExportFilter::ShowSetupDialog()
{
    // When a stream is the target, no dialog is shown. A missing or empty dialog also counts as
    // OK.
    if (OutputStream)
        return 1;
    const auto found = exportDialogs().find(ClassName());
    if (found == exportDialogs().end() || !found->second)
        return 1;
    return found->second(*this);
}

bool TfrxCustomExportFilter::PrepareFileName()
{
    // A subordinate filter always replaces FileName. For report "/r/sales.fr3" with ".pdf", the
    // name becomes the temp directory plus "/sales.pdf".
    if (Subordinate) {
        if (Report && !Report->FileName.isEmpty()) {
            FileName = QDir::tempPath() + QLatin1Char('/') + QFileInfo(Report->FileName).completeBaseName() +
                       FileExtension;
        } else {
            // Only the unique name is wanted: the empty file made for it goes.
            const QString temp = createTempFile(QString());
            QFile::remove(temp);
            FileName = withExtension(temp, FileExtension);
        }
    }
    if (FileName.isEmpty() && !OutputStream)
        return false;
    // Only a bare name is joined to DefaultPath. "out.pdf" with "/exports" becomes
    // "/exports/out.pdf", while "sub/out.pdf" stays as it is.
    if (!FileName.isEmpty() && !DefaultPath.isEmpty() && QFileInfo(FileName).fileName() == FileName)
        FileName = QDir(DefaultPath).filePath(FileName);
    return true;
}

QIODevice& TfrxCustomExportFilter::BeginOutput()
{
    // Reset at the start of each pass, so an earlier abandoned pass cannot discard this one.
    cancelled_ = false;
    if (OutputStream)
        return *OutputStream;
    file_ = std::make_unique<OutputFile>(FileName);
    if (!file_->Open()) {
        const QString reason = file_->ErrorString();
        // Dropping the file before throwing means that a later FinishOutput finds nothing and
        // returns.
        file_.reset();
        throw Exception(QStringLiteral("Cannot create file \"%1\": %2").arg(FileName, reason));
    }
    return file_->Device();
}

void TfrxCustomExportFilter::FinishOutput(bool success)
{
    if (!file_)
        return;
    // file_ is emptied before anything can throw, so a repeated call does nothing.
    std::unique_ptr<OutputFile> file = std::move(file_);
    if (!success || cancelled_) {
        file->Cancel();
        return;
    }
    if (!file->Commit())
        throw Exception(QStringLiteral("Cannot write file \"%1\": %2").arg(FileName, file->ErrorString()));
    // Exporting to the same name again adds no duplicate entry.
    if (!OutputFiles.contains(FileName))
        OutputFiles.append(FileName);
    // Runs only after the commit, so an exception here leaves the finished file in place.
    OutputFinished(file->Direct());
    // A device or a pipe is nothing to open in a viewer.
    if (OpenAfterExportRequested() && !file->Direct())
        openDocument(FileName);
}

void SetExportDialog(const QString& className, ExportDialog dialog)
{
    // Replaces any dialog already installed for that class.
    exportDialogs()[className] = std::move(dialog);
}

const ClassInfo& TfrxCustomExportFilter::staticClassInfo()
{
    using T = TfrxCustomExportFilter;
    // Only the properties listed here are published. PageRange, Subordinate, OutputStream and the
    // other fields are not among them.
    static const ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TfrxCustomExportFilter"), &TfrxComponent::staticClassInfo());
        PropertyBuilder<T> b(i);
        b.boolean("ExportNotPrintable", &T::ExportNotPrintable, &T::ExportNotPrintable, false);
        b.text("FileName", &T::FileName, &T::FileName);
        b.boolean("ShowDialog", &T::ShowDialog, &T::ShowDialog, true);
        b.boolean("UseFileCache", &T::UseFileCache, &T::UseFileCache, true);
        b.text("DefaultPath", &T::DefaultPath, &T::DefaultPath);
        b.boolean("ShowProgress", &T::ShowProgress, &T::ShowProgress, true);
        b.boolean("OverwritePrompt", &T::OverwritePrompt, &T::OverwritePrompt, false);
        b.floating("CreationTime", &T::CreationTime, &T::CreationTime);
        b.boolean("DataOnly", &T::DataOnly, &T::DataOnly, false);
        return i;
    }();
    return info;
}
