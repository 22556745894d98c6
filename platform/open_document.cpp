#include "platform/open_document.h"

#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {

// An existing file wins over a look-alike address ("notes:2026.txt"), and
// one-letter schemes are left out: "C:/x.pdf" is a path, not an address.
bool isAddress(const QString& target)
{
    if (QFileInfo::exists(target))
        return false;
    const QUrl url(target);
    return url.isValid() && url.scheme().size() > 1;
}

} // namespace

bool openDocument(const QString& target)
{
    if (target.isEmpty())
        return false;
    const QString argument = isAddress(target) ? target : QFileInfo(target).absoluteFilePath();
    return QProcess::startDetached(QStringLiteral("xdg-open"), {argument});
}
