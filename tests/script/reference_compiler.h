// Running the reference Pascal compiler for the tests that compare the script
// engine with it: the compiler is optional on a machine, the programs are
// written to a temporary folder and compiled there.
#pragma once

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

// The compiler's path, or empty when it is not installed.
inline QString FindReferenceCompiler()
{
    return QStandardPaths::findExecutable(QStringLiteral("fpc"));
}

struct CompilerResult {
    bool finished = false; // within the time limit
    bool accepted = false; // exit code 0
    QByteArray output;
};

// Writes `source` to <dir>/<name>.pas and compiles it in the compatibility
// mode the tests compare with, with the extra arguments given.
inline CompilerResult CompileWithReferenceCompiler(const QString& program, const QTemporaryDir& dir,
                                                   const QString& name, const QByteArray& source,
                                                   const QStringList& extraArguments, int timeoutMs)
{
    CompilerResult result;
    const QString file = dir.filePath(name + QStringLiteral(".pas"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(source) != source.size())
        return result;
    f.close();
    QProcess compiler;
    compiler.setWorkingDirectory(dir.path());
    compiler.start(program, QStringList{QStringLiteral("-Mdelphi")} + extraArguments + QStringList{file});
    result.finished = compiler.waitForFinished(timeoutMs);
    result.accepted = result.finished && compiler.exitStatus() == QProcess::NormalExit && compiler.exitCode() == 0;
    result.output = compiler.readAllStandardOutput();
    return result;
}
