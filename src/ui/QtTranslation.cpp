#include "ui/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

QString QtTranslation::catalogue()
{
    return QStringLiteral("qtbase_zh_CN");
}

bool QtTranslation::installChinese(QCoreApplication &app)
{
    // Owned by the application, so that it lives exactly as long as the texts are used.
    auto *translator = new QTranslator(&app);
    if (!translator->load(catalogue(), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
