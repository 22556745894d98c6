// The office suite as the reader of record for the table and text exports:
// converts a file the program wrote with LibreOffice headless and reads
// parts of zip packages. The suite exits 0 even when it could not load its
// input, so success here means the converted file exists and is not empty.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

namespace office {

inline bool Available()
{
    return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty();
}

struct Conversion {
    QString output;  // the converted file; empty when the suite wrote none
    QString log;     // what the suite printed, for failure messages
};

// Converts `input` into `outDir` with `--convert-to target` (for example
// "pdf", "fods", "odt" or "csv:Text - txt - csv (StarCalc):44,34,76").
// `inputFilter` forces the import filter when the suite does not detect the
// type by itself. Each call has a profile of its own, so conversions may run
// side by side.
inline Conversion Convert(const QString& input, const QString& target, const QString& outDir,
                          const QString& inputFilter = {}, int timeoutMs = 180000)
{
    Conversion result;
    QTemporaryDir profile;
    QProcess soffice;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), profile.path());
    soffice.setProcessEnvironment(env);
    soffice.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path() + QStringLiteral("/lo")).toString(),
                     QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nologo")};
    if (!inputFilter.isEmpty())
        args << (QStringLiteral("--infilter=") + inputFilter);
    args << QStringLiteral("--convert-to") << target << QStringLiteral("--outdir") << outDir << input;
    soffice.start(QStringLiteral("soffice"), args);
    if (!soffice.waitForFinished(timeoutMs)) {
        soffice.kill();
        soffice.waitForFinished();
        result.log = QStringLiteral("soffice did not finish in time");
        return result;
    }
    result.log = QString::fromUtf8(soffice.readAll());
    const QString extension = target.section(QLatin1Char(':'), 0, 0);
    const QString expected = QDir(outDir).filePath(QFileInfo(input).completeBaseName() + QLatin1Char('.') + extension);
    if (QFileInfo(expected).size() > 0)
        result.output = expected;
    return result;
}

// One member of a zip package (content.xml of an OpenDocument file, say),
// read with unzip; empty when the member or the package is missing.
inline QByteArray ZipMember(const QString& package, const QString& member)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), package, member});
    if (!unzip.waitForFinished(60000) || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

}  // namespace office
