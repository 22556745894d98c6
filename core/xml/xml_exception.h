// The error for every structural fault of an XML file: its message is always
// "Invalid file format"; where and what went wrong travel alongside.
#pragma once

#include "core/exception.h"

#include <QString>
#include <QtGlobal>

class TfrxInvalidXMLException : public Exception {
public:
    explicit TfrxInvalidXMLException(QString detail = {}, qint64 position = -1)
        : Exception(QStringLiteral("Invalid file format")), detail_(std::move(detail)), position_(position) {}

    // What was wrong ("unterminated tag", "end tag </b> closes <a>", ...).
    const QString& detail() const noexcept { return detail_; }
    // Byte position in the stream where the fault was found, or -1.
    qint64 position() const noexcept { return position_; }

private:
    QString detail_;
    qint64 position_;
};
