#include "app/data_file.h"

#include <QFile>

#include <sys/stat.h>

bool DataFileExists(const QString& path)
{
    return !path.isEmpty() && DataFileExistsAt(QFile::encodeName(path));
}

bool DataFileExistsAt(const QByteArray& nativePath)
{
    // The system's status call itself: the value provider asks before every
    // value of a report, and going through a file-information object cost
    // several times the call.
    struct stat status {};
    return !nativePath.isEmpty() && ::stat(nativePath.constData(), &status) == 0 && S_ISREG(status.st_mode);
}

QString ResolveDataFilePath(const QStringList& arguments, const QString& programFolder)
{
    if (!arguments.isEmpty() && DataFileExists(arguments.front()))
        return arguments.front();
    return programFolder + QString::fromUtf16(kDefaultDataFileName);
}
