#include "data/AppConfig.h"

#include "data/DbError.h"
#include "data/TextCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <optional>

namespace {

QString &overrideDir()
{
    static QString dir;
    return dir;
}

// The file's text: UTF-8 when its bytes are valid UTF-8 (a leading byte-order
// mark aside), otherwise GB18030, which older Windows editors wrote. Bytes that
// are neither are read as UTF-8 with replacement characters: the keys, which are
// plain ASCII, still count, and the program starts.
QString iniText(const QByteArray &bytes)
{
    QByteArray content = bytes;
    if (content.startsWith("\xEF\xBB\xBF"))
        content.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(content);
    if (!utf8.hasError())
        return text;
    try {
        return TextCodec::fromGb18030(content);
    } catch (const DbError &) {
        return QString::fromUtf8(content);
    }
}

// The value of `key` in `[section]` of an INI text, exactly as written. Unlike
// QSettings, nothing in a value is syntax: commas, semicolons, quotes and
// backslashes belong to it, so a password reads as typed. Only the blanks around
// the value are layout. Lines starting with ";" or "#" are comments; section
// and key names ignore case, as the Windows tools that write such files do; when
// a key is written twice, the later line counts.
std::optional<QString> iniValue(const QString &text, QStringView section, QStringView key)
{
    std::optional<QString> found;
    bool inSection = false;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed(); // also the CR of a CR LF line end
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            inSection = line.sliced(1, line.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inSection || equals < 0)
            continue;
        if (line.first(equals).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            found = line.sliced(equals + 1).trimmed().toString();
    }
    return found;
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
    QFile file(configFile());
    if (file.open(QIODevice::ReadOnly)) {
        if (const std::optional<QString> written = iniValue(iniText(file.readAll()), u"carpark", iniKey))
            return *written;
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
