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
