/*
 * Text export for character printers. ExportComponent turns each qualifying memo into a
 * DotMatrixText and widens the page's right and bottom edges. EndExportPage hands these to
 * DotMatrixPage and writes the result, after StartExport has written the current InitString unless
 * this is a preview instance. The export always writes the file FileName, setting any output
 * stream aside, because OutputFinished may print that file. Printing reads the file back, swaps
 * the written init string for the current one, sends the job Copies times through the raw-print
 * hooks and then removes the file.
 */
#include "export/text/txt_export.h"

#include "core/codepage.h"
#include "core/exception.h"
#include "export/text/text_bytes.h"
#include "report/memo_view.h"
#include "resources/resources.h"
#include "text/draw_text.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <algorithm>
#include <utility>

TxtExportPrinting& txtExportPrinting()
{
    // One process-wide set of printing hooks, created on first use; printFile does nothing while
    // printRaw or hasPrinters is unset.
    static TxtExportPrinting printing;
    return printing;
}

TfrxTXTExport::TfrxTXTExport(TfrxComponent* owner, bool unregistered) : TfrxCustomExportFilter(owner, unregistered)
{
    FileExtension = Resources().Get(QStringLiteral("8802"));
    FileFilter = Resources().Get(QStringLiteral("8801"));
}

TfrxTXTExport::~TfrxTXTExport() = default;

QString TfrxTXTExport::ExportDescription() const
{
    return Resources().Get(QStringLiteral("TextExport"));
}

void TfrxTXTExport::BuildInitString()
{
    // When PrinterTypeCount() is zero, InitString keeps whatever value it already had.
    if (PrinterTypeCount() > 0)
        InitString = PrinterTypes.InitString(SelectedPrinterType);
}

void TfrxTXTExport::LoadPrinterSettings(const QString& fileName)
{
    // Opening a FIFO would wait for a writer for ever, and a device never ends.
    const QFileInfo info(fileName);
    if (info.exists() && !info.isFile())
        throw Exception(QStringLiteral("Cannot open file \"%1\": it is not a regular file").arg(fileName));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open file \"%1\": %2").arg(fileName, file.errorString()));
    // A settings file is a handful of short lines; anything far larger is not one.
    const QByteArray content = file.read(64 * 1024);
    try {
        SelectedPrinterType = PrinterTypes.ReadSettingsFile(content);
    } catch (const Exception& e) {
        // The file name is put before the message, and SelectedPrinterType keeps its old value.
        throw Exception(QStringLiteral("%1: %2").arg(fileName, e.message()));
    }
    // The init string follows the new type and flags only after a successful read.
    BuildInitString();
}

void TfrxTXTExport::SavePrinterSettings(const QString& fileName) const
{
    QFile file(fileName);
    const QByteArray content = PrinterTypes.SettingsFile(SelectedPrinterType);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size() || !file.flush())
        throw Exception(QStringLiteral("Cannot write file \"%1\": %2").arg(fileName, file.errorString()));
}

QByteArray TfrxTXTExport::FrameSet() const
{
    // A custom set shorter than FrameSetLength (11) bytes gives way to the simple set, and a
    // longer one is cut, so 14 bytes yield the first 11.
    if (!CustomFrameSet.isEmpty())
        return CustomFrameSet.size() >= FrameSetLength ? CustomFrameSet.left(FrameSetLength) : SimpleFrameSet;
    return Pseudogrpahic ? BoxDrawingFrameSet : SimpleFrameSet;
}

namespace {

// The output stream set aside while the export does its own file handling.
struct StreamSetAside {
    // std::exchange empties OutputStream and keeps its old value, which the destructor restores
    // however the scope is left, exceptions included.
    explicit StreamSetAside(TfrxCustomExportFilter& filter)
        : filter(filter), stream(std::exchange(filter.OutputStream, nullptr))
    {
    }
    ~StreamSetAside() { filter.OutputStream = stream; }
    TfrxCustomExportFilter& filter;
    QIODevice* stream;
};

} // namespace

int TfrxTXTExport::ShowSetupDialog()
{
    const StreamSetAside aside(*this);
    return TfrxCustomExportFilter::ShowSetupDialog();
}

bool TfrxTXTExport::StartExport()
{
    texts_.clear();
    // This export always writes the file FileName (printing reads it back):
    // an output stream is left alone, and without a file name there is
    // nothing to write.
    const StreamSetAside aside(*this);
    if (!PrepareFileName())
        return false;
    out_ = &BeginOutput();
    // writtenInit_ records exactly what the file starts with (empty for a preview instance), so
    // that printFile can strip it.
    writtenInit_.clear();
    if (!PreviewInstance) {
        if (out_->write(InitString) != InitString.size())
            throw Exception(QStringLiteral("Cannot write the text file: %1").arg(out_->errorString()));
        writtenInit_ = InitString;
    }
    return true;
}

void TfrxTXTExport::StartExportPage(TfrxReportPage* /*page*/, int /*index*/)
{
    texts_.clear();
    rightEdge_ = 0;
    bottomEdge_ = 0;
    MaxLineWidth = 0;
    LineCount = 0;
}

void TfrxTXTExport::ExportComponent(TfrxComponent* component)
{
    auto* memo = ClassCast<TfrxCustomMemoView>(component);
    // A memo is kept when it has text or any frame side, so an empty framed box still draws its
    // frame.
    if (memo && (ExportNotPrintable || memo->Printable) && (!memo->Memo().isEmpty() || memo->Frame().Typ != 0)) {
        DotMatrixText text;
        text.Left = memo->AbsLeft();
        text.Top = memo->AbsTop();
        text.Width = memo->Width();
        text.Height = memo->Height();
        QString wide = memo->Text();
        if (StripHTMLTags)
            wide = TfrxDrawText::StripTags(wide);
        // Length counts the UTF-16 units of the stripped text, before the code-page conversion and
        // the removals below.
        text.Length = wide.size();
        text.Text = TextFileBytes(wide, AnsiCodePage);
        // Every byte of value 1 is removed, and one trailing CR LF is dropped so that the text
        // ends with its last line.
        text.Text.replace('\x01', QByteArray());
        if (text.Text.endsWith("\r\n"))
            text.Text.chop(2);
        text.Frame = memo->Frame().Typ;
        text.HAlign = memo->HAlign;
        text.VAlign = memo->VAlign;
        texts_.push_back(std::move(text));
    }
    // Every component, memo or not, widens the edges, so DotMatrixPage sizes the page to all of
    // them.
    rightEdge_ = std::max(rightEdge_, component->AbsLeft() + component->Width());
    bottomEdge_ = std::max(bottomEdge_, component->AbsTop() + component->Height());
}

void TfrxTXTExport::EndExportPage(TfrxReportPage* /*page*/, int /*index*/)
{
    DotMatrixOptions options;
    options.ScaleWidth = ScaleWidth;
    options.ScaleHeight = ScaleHeight;
    options.Borders = Borders;
    options.FrameSet = FrameSet();
    options.OEMCodepage = OEMCodepage;
    options.EmptyLines = EmptyLines;
    options.LeadSpaces = LeadSpaces;
    // texts_ is moved out and then cleared, so it is empty again whatever state the move left it
    // in.
    DotMatrixPageText page = DotMatrixPage(std::move(texts_), rightEdge_, bottomEdge_, options);
    texts_.clear();
    MaxLineWidth = page.MaxLineWidth;
    LineCount = page.LineCount;
    if (PageBreaks)
        page.Bytes.append('\f');
    if (out_->write(page.Bytes) != page.Bytes.size())
        throw Exception(QStringLiteral("Cannot write the text file: %1").arg(out_->errorString()));
}

void TfrxTXTExport::EndExport()
{
    // out_ is cleared before anything can throw, so no later call writes to a finished output.
    QIODevice* out = std::exchange(out_, nullptr);
    texts_.clear();
    // Without page breaks, one form feed ends the whole file instead; cancelled runs and previews
    // get none.
    if (Cancelled() || !out || PageBreaks || PreviewInstance)
        return;
    if (out->write("\f", 1) != 1)
        throw Exception(QStringLiteral("Cannot write the text file: %1").arg(out->errorString()));
}

void TfrxTXTExport::OutputFinished(bool direct)
{
    // A subordinate export (the mail export's) hands its file on: printing
    // would also remove it. A device or pipe has nothing to read back.
    if (!PrintAfter || Subordinate || PreviewInstance || direct)
        return;
    printFile();
}

void TfrxTXTExport::printFile()
{
    TxtExportPrinting& printing = txtExportPrinting();
    // Printing ends silently without the raw-print and printer-query hooks, with no printer
    // present, or when the dialog is declined.
    if (!printing.printRaw || !printing.hasPrinters || !printing.hasPrinters())
        return;
    if (PrinterDialog && printing.printDialog && !printing.printDialog(*this))
        return;
    // Rebuilt here so the job starts with the init string of the current type and flags.
    BuildInitString();

    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open file \"%1\": %2").arg(FileName, file.errorString()));
    QByteArray text = file.readAll();
    file.close();
    // The file starts with the init string of the export; the printer gets
    // the one of this moment instead, once.
    if (text.startsWith(writtenInit_))
        text.remove(0, writtenInit_.size());
    const QByteArray job = InitString + text;
    // The same job is sent Copies times; zero or a negative count prints nothing and keeps the
    // file.
    for (int copy = 0; copy < Copies; ++copy)
        printing.printRaw(FileName, job);
    // Only a file every copy of which the printer took is removed.
    if (Copies > 0 && QFile::remove(FileName))
        OutputFiles.removeAll(FileName);
}

const ClassInfo& TfrxTXTExport::staticClassInfo()
{
    using T = TfrxTXTExport;
    static const ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TfrxTXTExport"), &TfrxCustomExportFilter::staticClassInfo(),
                    [](Persistent* owner) { return new TfrxTXTExport(ClassCast<TfrxComponent>(owner)); });
        PropertyBuilder<T> b(i);
        b.floating("ScaleWidth", &T::ScaleWidth, &T::ScaleWidth);
        b.floating("ScaleHeight", &T::ScaleHeight, &T::ScaleHeight);
        b.boolean("Borders", &T::Borders, &T::Borders, false);
        b.boolean("Pseudogrpahic", &T::Pseudogrpahic, &T::Pseudogrpahic, false);
        b.boolean("PageBreaks", &T::PageBreaks, &T::PageBreaks, true);
        b.boolean("OEMCodepage", &T::OEMCodepage, &T::OEMCodepage, false);
        b.boolean("EmptyLines", &T::EmptyLines, &T::EmptyLines, false);
        b.boolean("LeadSpaces", &T::LeadSpaces, &T::LeadSpaces, false);
        b.boolean("PrintAfter", &T::PrintAfter, &T::PrintAfter, false);
        b.boolean("PrinterDialog", &T::PrinterDialog, &T::PrinterDialog, true);
        b.boolean("UseSavedProps", &T::UseSavedProps, &T::UseSavedProps, true);
        // Byte strings, one character per byte so that any byte (zero and
        // the control codes included) comes back as it was.
        b.text("InitString", [](const T& t) { return QString::fromLatin1(t.InitString); },
               [](T& t, const QString& v) { t.InitString = v.toLatin1(); });
        b.text("CustomFrameSet", [](const T& t) { return QString::fromLatin1(t.CustomFrameSet); },
               [](T& t, const QString& v) { t.CustomFrameSet = v.toLatin1(); });
        b.boolean("StripHTMLTags", &T::StripHTMLTags, &T::StripHTMLTags, false);
        return i;
    }();
    return info;
}
