#include "app/protocol_template.h"

#include "core/exception.h"
#include "report/report.h"

#include <QBuffer>
#include <QFile>

// Outside any namespace: Q_INIT_RESOURCE names the registration function
// the resource compiler generated for app.qrc. Calling it also keeps the
// linker from dropping the embedded file out of the static library.
static void registerEmbeddedTemplate()
{
    Q_INIT_RESOURCE(app);
}

QByteArray ProtocolTemplateFile()
{
    registerEmbeddedTemplate();
    QFile file(QStringLiteral(":/vantor/app/protocol_template.fr3"));
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("The built-in protocol template is missing from the program"));
    return file.readAll();
}

void LoadProtocolTemplate(TfrxReport& report)
{
    QByteArray bytes = ProtocolTemplateFile();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    report.FileName.clear();
    report.LoadFromStream(buffer);
}

void LoadReportTemplate(TfrxReport& report, const QString& fileName)
{
    // Errors are collected and raised here, once, instead of each being
    // shown as the report would show them.
    TfrxEngineOptions& options = report.EngineOptions();
    const TfrxSilentMode silentMode = options.NewSilentMode;
    options.NewSilentMode = simSilent;
    const QString source =
        fileName.isEmpty() ? QStringLiteral("the built-in protocol template") : QStringLiteral("\"%1\"").arg(fileName);
    try {
        if (fileName.isEmpty())
            LoadProtocolTemplate(report);
        else
            report.LoadFromFile(fileName, true);
    } catch (const Exception& e) {
        options.NewSilentMode = silentMode;
        throw Exception(QStringLiteral("cannot read report file %1: %2").arg(source, e.message()));
    }
    options.NewSilentMode = silentMode;
    if (!report.Errors.IsEmpty())
        throw Exception(QStringLiteral("report file %1 cannot be used: %2")
                            .arg(source, report.Errors.Items().join(QStringLiteral("; "))));
}
