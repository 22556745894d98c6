#include "app/protocol_values.h"

#include "app/data_file.h"
#include "core/exception.h"
#include "platform/ini_file.h"
#include "report/report.h"
#include "resources/resources.h"

#include <QFile>

ProtocolValues::ProtocolValues(QString dataFilePath)
    : dataFilePath_(std::move(dataFilePath)), nativePath_(QFile::encodeName(dataFilePath_))
{
}

Variant ProtocolValues::Value(const QString& name) const
{
    if (!DataFileExistsAt(nativePath_))
        return Variant(QString());
    return Variant(readIniValue(dataFilePath_, QStringLiteral("DATA"), name, QString()));
}

std::optional<QString> ProtocolValues::Find(const QString& name) const
{
    if (!DataFileExistsAt(nativePath_))
        return std::nullopt;
    // No value read from the file holds a NUL (such a file is refused), so
    // the default tells a missing key from any value.
    const QString missing(QChar(u'\0'));
    const QString value = readIniValue(dataFilePath_, QStringLiteral("DATA"), name, missing);
    if (value == missing)
        return std::nullopt;
    return value;
}

void ConnectProtocolValues(TfrxReport& report, const ProtocolValues& values, ValueScope scope)
{
    if (scope == ValueScope::EveryName) {
        report.OnGetValue = [&values](const QString& name, Variant& value) { value = values.Value(name); };
        return;
    }
    // A name left unanswered goes on to the report's own variables, the
    // script and the expression compiler.
    report.OnGetValue = [&values, &report](const QString& name, Variant& value) {
        if (std::optional<QString> found = values.Find(name))
            value = Variant(*found);
        else if (report.Variables().IndexOf(name) >= 0)
            value = Variant(QString());
    };
}

void NameProtocolReport(TfrxReport& report, const ProtocolValues& values)
{
    if (!report.ReportOptions().Name.isEmpty())
        return;
    QString date;
    try {
        date = values.Value(QStringLiteral("RepDate")).toString().trimmed();
    } catch (const Exception&) {
        // An unreadable data file is reported where the values are printed.
    }
    report.ReportOptions().Name = date.isEmpty() ? Resources().Get(QStringLiteral("clProtocol")) : Resources().Get(QStringLiteral("clProtocol")) + u' ' + date;
}
