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
    // The message with what was wrong and where, for the operator to act on:
    // "Invalid file format (unterminated tag at byte 120)".
    QString Described() const
    {
        if (detail_.isEmpty() && position_ < 0)
            return message();
        QString where = detail_;
        if (position_ >= 0)
            where += (where.isEmpty() ? QStringLiteral("at byte %1") : QStringLiteral(" at byte %1")).arg(position_);
        return QStringLiteral("%1 (%2)").arg(message(), where);
    }

private:
    QString detail_;
    qint64 position_;
};

// What the operator reads of an error: a file's faults with their reason and
// place, any other error as its message.
inline QString DescribeError(const Exception& error)
{
    if (const auto* xml = dynamic_cast<const TfrxInvalidXMLException*>(&error))
        return xml->Described();
    return error.message();
}
