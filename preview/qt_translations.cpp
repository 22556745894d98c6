#include "preview/qt_translations.h"

#include <QCoreApplication>
#include <QTranslator>

// Outside any namespace: Q_INIT_RESOURCE names the registration function of
// the translations built into this library.
static void initQtTranslations()
{
    Q_INIT_RESOURCE(qt_translations);
}

void InstallQtTranslations()
{
    initQtTranslations();
    // Lives as long as the application, which keeps a pointer to it.
    static QTranslator translator;
    if (translator.isEmpty() && translator.load(QStringLiteral(":/qt_translations/qtbase_ru.qm")))
        QCoreApplication::installTranslator(&translator);
}
