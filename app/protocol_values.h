// The value provider of the protocol: answers the report's requests for a name
// with the text of that key in section DATA of the data file.
#pragma once

#include "core/variant.h"

#include <QString>

class ProtocolValues {
public:
    explicit ProtocolValues(QString dataFilePath);

    const QString& DataFilePath() const { return dataFilePath_; }

    // The value of key `name` (taken exactly as given) in section DATA, always as
    // a string: empty when there is no data file, no such section or no such
    // key. The file is read afresh on every call, so the protocol shows what the
    // measuring software last wrote. Throws Exception when the file exists but
    // cannot be read as a text file.
    Variant Value(const QString& name) const;

private:
    QString dataFilePath_;
};

class TfrxReport;

// Makes the values the report's value provider: every name the report looks
// up is answered from section DATA, so the provider comes before the report's
// own variables. `values` must outlive the report's use of it.
void ConnectProtocolValues(TfrxReport& report, const ProtocolValues& values);
