// The built vantor-protocol run as a script runs it: its exit status, its
// standard output and its standard error. One place for what every test of
// the program needs, so that a change in how it is started is made once.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>

namespace program {

inline const QString kPath = QStringLiteral(VANTOR_BINARY_DIR "/app/vantor-protocol");
inline const QString kExample = QStringLiteral(VANTOR_SOURCE_DIR "/examples/VantorProtocol.ini");

struct Outcome {
    // -1 when the program crashed or did not finish in time.
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// The environment of a headless run (Qt's offscreen platform), with these
// variables set as well.
inline QProcessEnvironment Headless(std::initializer_list<std::pair<QString, QString>> extra = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const auto& [name, value] : extra)
        environment.insert(name, value);
    return environment;
}

inline Outcome Run(const QStringList& arguments, const QProcessEnvironment& environment = Headless(),
                   int timeoutMs = 120000)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(kPath, arguments);
    Outcome outcome;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
    } else if (process.exitStatus() == QProcess::NormalExit) {
        outcome.exitCode = process.exitCode();
    }
    outcome.out = process.readAllStandardOutput();
    outcome.err = QString::fromLocal8Bit(process.readAllStandardError());
    return outcome;
}

// A file's bytes; empty when it cannot be read.
inline QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace program
