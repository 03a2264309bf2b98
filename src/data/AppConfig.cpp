#include "data/AppConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {
QString &overrideDir()
{
    static QString dir;
    return dir;
}
} // namespace

namespace AppConfig {

void setProgramDirOverride(const QString &dir)
{
    overrideDir() = dir.isEmpty() ? QString() : QDir(dir).absolutePath();
}

QString programDir()
{
    if (!overrideDir().isEmpty())
        return overrideDir();
    const QString fromEnvironment = qEnvironmentVariable("CARPARK_HOME");
    if (!fromEnvironment.isEmpty())
        return QDir(fromEnvironment).absolutePath();
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString configFile()
{
    return QDir(programDir()).filePath(QStringLiteral("carpark.ini"));
}

QString value(const char *environmentName, const QString &iniKey, const QString &defaultValue)
{
    if (qEnvironmentVariableIsSet(environmentName))
        return qEnvironmentVariable(environmentName);
    if (QFileInfo::exists(configFile())) {
        const QSettings ini(configFile(), QSettings::IniFormat);
        const QString key = QStringLiteral("carpark/") + iniKey;
        if (ini.contains(key))
            return ini.value(key).toString();
    }
    return defaultValue;
}

QString databasePassword()
{
    return value("CARPARK_DB_PASSWORD", QStringLiteral("db_password"), QStringLiteral("plumtreeok"));
}

QString loginPasswordPreset()
{
    return value("CARPARK_LOGIN_PRESET", QStringLiteral("login_password_preset"), QStringLiteral("731"));
}

} // namespace AppConfig
