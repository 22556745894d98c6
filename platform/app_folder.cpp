#include "platform/app_folder.h"

#include <QCoreApplication>
#include <QFileInfo>

QString applicationFolder()
{
    // Without an application object Qt cannot tell the program's folder and
    // answers an empty text, which would put the default file at the root.
    QString folder = QCoreApplication::instance()
        ? QCoreApplication::applicationDirPath()
        : QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).path();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}
