#include "app/protocol_values.h"

#include "app/data_file.h"
#include "platform/ini_file.h"
#include "report/report.h"

ProtocolValues::ProtocolValues(QString dataFilePath) : dataFilePath_(std::move(dataFilePath)) {}

Variant ProtocolValues::Value(const QString& name) const
{
    if (!DataFileExists(dataFilePath_))
        return Variant(QString());
    return Variant(readIniValue(dataFilePath_, QStringLiteral("DATA"), name, QString()));
}

void ConnectProtocolValues(TfrxReport& report, const ProtocolValues& values)
{
    report.OnGetValue = [&values](const QString& name, Variant& value) { value = values.Value(name); };
}
