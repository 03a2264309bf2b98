#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

class Db;

// Dated copies of the database in the folder "BakData" beside the program, one a
// day: a later copy of the same day replaces the earlier one.
//
// The file is copied by the engine's online backup from a connection of its own,
// never byte by byte, so a copy taken while other stations write holds one moment
// of the database; the copy is encrypted with the same key. A server database is
// written by pg_dump in its custom format ("BakData/<date>.dump", restored with
// pg_restore); the account's password reaches pg_dump through its environment,
// never its command line.
//
// A copy is written under a temporary name, verified, and only then renamed over
// the day's file: a failed backup leaves the previous one as it was.
namespace Backup {

QString doneMessage(); // "备份操作完毕!"
// "备份失败：" + why.
QString failedMessage(const QString &why);
QString folderName(); // "BakData"

// The backup file that the restore offer puts back, "备份.fdm" in the program's
// folder (the program never writes it): its last write in local time, to even
// seconds, or the zero date-time 1899-12-30 00:00:00 when there is none.
QString offeredFileName(); // "备份.fdm"
QDateTime offeredBackupTime(const QString &programDir);
// "备份时间: " + offeredBackupTime() as "yyyy-MM-dd hh:mm:ss".
QString offeredBackupTimeLabel(const QString &programDir);

// "BakData/<yyyy-MM-dd>.fdm" in `programDir` (".dump" for a server database).
QString targetFile(const QString &programDir, const QDate &day, bool server);

// Writes and verifies the day's backup of `db`, whose password is `password`,
// and returns its path. Throws DbError saying why when the backup failed; the
// day's earlier backup then stays.
QString write(Db &db, const QString &password, const QString &programDir, const QDate &day);

// Proves that `file` is a whole backup: an encrypted file opens with `password`,
// passes integrity_check and holds the program's tables; a server dump is read
// whole by pg_restore. Throws DbError saying why not.
void verify(const QString &file, const QString &password);
// Whether `file` is a server database's dump (pg_dump's custom format).
bool isServerDump(const QString &file);

} // namespace Backup
