#include "app/data_file.h"

#include <QFileInfo>

bool DataFileExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QString ResolveDataFilePath(const QStringList& arguments, const QString& programFolder)
{
    if (!arguments.isEmpty() && DataFileExists(arguments.front()))
        return arguments.front();
    return programFolder + QString::fromUtf16(kDefaultDataFileName);
}
