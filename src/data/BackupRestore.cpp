/*
 * Puts a backup file in place of the database file. restore refuses a server dump, verifies the
 * backup, and refuses while DatabaseFileUse names a holder. It then copies the backup beside the
 * database as ".restoring" and verifies that copy. Next it moves the old database and any journal
 * files aside under a time-stamped name and renames the copy into place. list gives a folder's
 * ".fdm" files newest first for choosing one.
 */
#include "data/BackupRestore.h"

#include "data/Backup.h"
#include "data/DatabaseFileUse.h"
#include "data/DbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

void renameFile(const QString &from, const QString &to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw DbError(QStringLiteral("无法改名：%1 → %2").arg(from, to), systemError());
}

// The backup copied beside the database under a name of its own, written to the disk.
void copyBeside(const QString &backup, const QString &copy)
{
    QFile in(backup);
    if (!in.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("无法读取备份文件：%1").arg(backup), in.errorString());
    QSaveFile out(copy);
    if (!out.open(QIODevice::WriteOnly))
        throw DbError(QStringLiteral("无法写入：%1").arg(copy), out.errorString());
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        // A read error shows as an empty chunk with an error set. cancelWriting keeps QSaveFile
        // from putting a partial copy under `copy`.
        if ((chunk.isEmpty() && in.error() != QFileDevice::NoError) || out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            throw DbError(QStringLiteral("复制备份文件时出错：%1").arg(copy), out.errorString());
        }
    }
    if (!out.commit())
        throw DbError(QStringLiteral("复制备份文件时出错：%1").arg(copy), out.errorString());
}

} // namespace

namespace BackupRestore {

QString heldMessage(const QString &who)
{
    return QStringLiteral("数据库文件正被其他程序使用：%1。请先退出所有工作站上的停车场程序，再恢复数据库。")
        .arg(who);
}

QString restoredMessage()
{
    return QStringLiteral("恢复成功,请重新打开软件。");
}

QList<Entry> list(const QString &folder)
{
    QList<Entry> entries;
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.fdm")}, QDir::Files);
    for (const QFileInfo &file : files)
        entries.append({file.absoluteFilePath(), file.lastModified(), file.size()});
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        // Newest first; files written at the same time are ordered by path, descending, so every
        // call gives the same order.
        return a.written != b.written ? a.written > b.written : a.path > b.path;
    });
    return entries;
}

QString keptName(const QString &database, const QDateTime &now)
{
    // The seconds in the name keep separate restores apart; two in the same second give the same
    // name, which restore refuses.
    return database + QStringLiteral(".before-restore-") + now.toString(u"yyyyMMdd-HHmmss");
}

QString restore(const QString &backup, const QString &database, const QString &password, const QDateTime &now)
{
    if (Backup::isServerDump(backup)) {
        throw DbError(
            QStringLiteral("这是服务器数据库的备份，不能放在数据库文件的位置，请用 pg_restore 恢复：%1")
                .arg(backup));
    }
    Backup::verify(backup, password);
    const QString who = DatabaseFileUse::holder(database);
    if (!who.isEmpty())
        throw DbError(heldMessage(who));

    const QString incoming = database + QStringLiteral(".restoring");
    copyBeside(backup, incoming);
    auto dropIncoming = qScopeGuard([&] { QFile::remove(incoming); });
    // The copy beside the database is the one that takes its place: prove it too.
    Backup::verify(incoming, password);

    QString kept;
    if (QFileInfo::exists(database)) {
        kept = keptName(database, now);
        // An earlier kept copy is never overwritten; the restore stops before anything is moved.
        if (QFileInfo::exists(kept))
            throw DbError(QStringLiteral("文件已经存在，不会覆盖：%1").arg(kept));
        renameFile(database, kept);
    }
    // A journal or log beside the old file belongs to it: replayed onto the restored
    // file it would corrupt it. It goes with the file it belongs to.
    for (const QString &suffix :
         {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (!QFileInfo::exists(database + suffix))
            continue;
        try {
            // Without an old database, a leftover journal still moves aside under the name the old
            // file would have had.
            renameFile(database + suffix, (kept.isEmpty() ? keptName(database, now) : kept) + suffix);
        } catch (const DbError &) {
            // If a journal cannot be moved, the old database goes back under its name before the
            // error passes on.
            if (!kept.isEmpty())
                renameFile(kept, database);
            throw;
        }
    }
    try {
        renameFile(incoming, database);
    } catch (const DbError &) {
        if (!kept.isEmpty())
            renameFile(kept, database);
        throw;
    }
    // Dismissed once the copy has become the database, as the name `incoming` no longer exists.
    dropIncoming.dismiss();
    // Empty when there was no database file to keep.
    return kept;
}

} // namespace BackupRestore
