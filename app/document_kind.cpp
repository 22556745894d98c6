#include "app/document_kind.h"

#include "app/command_line.h"
#include "core/exception.h"
#include "core/xml/xml_exception.h"
#include "report/custom_preview_pages.h"
#include "report/report.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace {

// The root element stands after the declaration and perhaps comments: a few
// kilobytes are plenty, and a data file of any size is never read whole.
constexpr qint64 kSniffBytes = 16 * 1024;

}  // namespace

DocumentKind DocumentKindOf(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return DocumentKind::DataFile;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return DocumentKind::DataFile;
    QXmlStreamReader reader(file.read(kSniffBytes));
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("preparedreport"))
            return DocumentKind::PreparedReport;
        if (reader.name() == QLatin1String("TfrxReport"))
            return DocumentKind::ReportFile;
        break;
    }
    return DocumentKind::DataFile;
}

void TakeDocumentArgument(CommandLine& commandLine)
{
    if (commandLine.action != CommandLine::Action::Run || commandLine.arguments.isEmpty()
        || !commandLine.openFile.isEmpty() || !commandLine.templateFile.isEmpty() || !commandLine.outputDir.isEmpty())
        return;
    switch (DocumentKindOf(commandLine.arguments.first())) {
    case DocumentKind::PreparedReport:
        commandLine.openFile = commandLine.arguments.takeFirst();
        break;
    case DocumentKind::ReportFile:
        commandLine.templateFile = commandLine.arguments.takeFirst();
        break;
    case DocumentKind::DataFile:
        break;
    }
}

void LoadPreparedReport(TfrxReport& report, const QString& path)
{
    try {
        report.PreviewPages()->LoadFromFile(path, true);
    } catch (const Exception& error) {
        // The store's messages say what is wrong, not always with which file.
        const QString text = DescribeError(error);
        throw Exception(text.contains(path) ? text : QStringLiteral("%1: %2").arg(path, text));
    }
}
