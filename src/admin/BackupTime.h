#pragma once

#include <QDateTime>
#include <QString>

// When the backup file that the restore offer puts back was last written, as the
// settings window shows it.
namespace BackupTime {

QString fileName(); // "备份.fdm", in the program's folder
// The zero date-time, shown when there is no backup file: 1899-12-30 00:00:00.
QDateTime zero();
// The file's last-write time in local time, to the even second below (the
// resolution such files keep); zero() when the file does not exist.
QDateTime of(const QString &programDir);
// "备份时间: " and the time as "yyyy-MM-dd hh:mm:ss".
QString label(const QDateTime &time);

} // namespace BackupTime
