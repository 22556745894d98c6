// The value provider of the protocol: answers the report's requests for a name
// with the text of that key in section DATA of the data file.
#pragma once

#include "core/variant.h"

#include <QByteArray>
#include <QString>

#include <optional>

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
    // The text of key `name` when section DATA of the data file has the key.
    std::optional<QString> Find(const QString& name) const;

private:
    QString dataFilePath_;
    QByteArray nativePath_; // the path in the file system's encoding, made once
};

class TfrxReport;

enum class ValueScope {
    // Every name is answered, with an empty text when the data file lacks it:
    // the built-in protocol prints its fields from the data file alone.
    EveryName,
    // Only keys of section DATA and the report's declared variables are
    // answered: a report file of the operator's own keeps its expressions,
    // aggregates and script variables.
    DataKeysAndVariables,
};

// Makes the values the report's value provider, which comes before the
// report's own variables. `values` must outlive the report's use of it.
void ConnectProtocolValues(TfrxReport& report, const ProtocolValues& values,
                           ValueScope scope = ValueScope::EveryName);

// Names a report the template leaves unnamed after the protocol's date,
// "Протокол 11.12.2026": the preview's title, the PDF's title, the print job
// and the file names the save dialogs suggest take the name.
void NameProtocolReport(TfrxReport& report, const ProtocolValues& values);
