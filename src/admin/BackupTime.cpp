/*
 * Turns the last-write time of the backup file in the program folder into the text the settings
 * window shows, with a fixed zero time when there is no file.
 */
#include "admin/BackupTime.h"

#include <QDir>
#include <QFileInfo>

namespace BackupTime {

QString fileName()
{
    return QStringLiteral("备份.fdm");
}

QDateTime zero()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

QDateTime of(const QString &programDir)
{
    const QFileInfo file(QDir(programDir).filePath(fileName()));
    if (!file.exists())
        return zero();
    const QDateTime written = file.lastModified().toLocalTime();
    const QTime time = written.time();
    // Rounds down to the even second and drops milliseconds: 13:45:37.600 becomes 13:45:36, while
    // 13:45:36 stays as it is.
    return QDateTime(written.date(), QTime(time.hour(), time.minute(), time.second() - time.second() % 2));
}

QString label(const QDateTime &time)
{
    return QStringLiteral("备份时间: ") + time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace BackupTime
