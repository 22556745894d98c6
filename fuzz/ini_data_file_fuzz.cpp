// Fuzz target for the reader of the measuring software's data file: any bytes
// written to a file and read with the lookups the protocol makes (the usual
// section and keys, and a section and key named in the input itself so that
// matching lines are reached). A value or a clear error is the expected
// outcome; crashes, sanitizer reports and values longer than the reader's
// buffer are the findings.
#include "core/exception.h"
#include "platform/ini_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The first "[name]" and the first "name=" of the input, as a data file would name them.
std::pair<QString, QString> NamesIn(const QByteArray& bytes)
{
    QString section = QStringLiteral("DATA");
    QString key = QStringLiteral("HeaderTop");
    const qsizetype open = bytes.indexOf('[');
    const qsizetype close = open < 0 ? -1 : bytes.indexOf(']', open);
    if (close > open)
        section = QString::fromLatin1(bytes.mid(open + 1, close - open - 1)).trimmed();
    const qsizetype equals = bytes.indexOf('=', close + 1);
    if (equals > close + 1) {
        const qsizetype lineStart = bytes.lastIndexOf('\n', equals) + 1;
        key = QString::fromLatin1(bytes.mid(lineStart, equals - lineStart)).trimmed();
    }
    return {section, key};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("VantorProtocol.ini"));
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            std::abort();
    }
    const auto [section, key] = NamesIn(bytes);
    const std::pair<QString, QString> lookups[] = {
        {QStringLiteral("DATA"), QStringLiteral("HeaderTop")},
        {QStringLiteral("data"), QStringLiteral("COUNTER1")},
        {section, key},
    };
    for (const auto& [s, k] : lookups) {
        try {
            const QString value = readIniValue(path, s, k, QStringLiteral("\x01"));
            // Every UTF-16 unit comes from at least one byte of the value's buffer.
            if (value.size() > kIniValueMaxBytes)
                std::abort();
        } catch (const Exception&) {
        }
    }
    return 0;
}
