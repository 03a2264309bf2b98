#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// Puts one of the dated backups in place of the database file. The database
// being replaced is kept beside it, so a restore can itself be undone.
namespace BackupRestore {

struct Entry
{
    QString path;
    QDateTime written; // last write, local time
    qint64 size = 0; // bytes
};

// "数据库文件正被其他程序使用：" + who + the request to close the stations.
QString heldMessage(const QString &who);
QString restoredMessage(); // "恢复成功,请重新打开软件。"

// The encrypted backups ("*.fdm") in `folder`, newest first.
QList<Entry> list(const QString &folder);

// "ProjData.fdm.before-restore-<yyyyMMdd-HHmmss>" beside `database`.
QString keptName(const QString &database, const QDateTime &now);

// Checks that `backup` opens with `password` and passes integrity_check, that no
// program holds `database`, keeps `database` (when it exists) under keptName(),
// and puts a copy of `backup` in its place. Returns the kept file's path (empty
// when there was no database). Throws DbError saying why nothing was changed.
QString restore(const QString &backup, const QString &database, const QString &password,
                const QDateTime &now);

} // namespace BackupRestore
