#include "shell/RestoreOffer.h"

#include "common/Prompter.h"
#include "data/Backup.h"
#include "data/DatabaseFileUse.h"
#include "shell/ShellContext.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

QString RestoreOffer::question()
{
    return QStringLiteral("打开数据库失败!请检查数据库文件是否损坏,现在是否需要还原数据库?");
}

QString RestoreOffer::restoredMessage()
{
    return QStringLiteral("恢复成功,请重新打开软件。");
}

QString RestoreOffer::failedMessage()
{
    return QStringLiteral("恢复失败,请查询备份文件是否存在,或者数据库文件被独占。");
}

QString RestoreOffer::backupFileName()
{
    return Backup::offeredFileName();
}

QString RestoreOffer::databaseFileName()
{
    return QStringLiteral("ProjData.fdm");
}

RestoreOffer::Outcome RestoreOffer::run(ShellContext &context, const QString &programDir)
{
    if (!context.prompter().askYesNo(question()))
        return Outcome::Declined;
    context.closeDb();
    const QDir dir(programDir);
    // A station that still has the file open would go on with the file it opened,
    // unseen by everyone who opens the restored one.
    if (!DatabaseFileUse::holder(dir.filePath(databaseFileName())).isEmpty()) {
        context.prompter().inform(failedMessage());
        return Outcome::Failed;
    }
    if (!replaceWithCopy(dir.filePath(backupFileName()), dir.filePath(databaseFileName()))) {
        context.prompter().inform(failedMessage());
        return Outcome::Failed;
    }
    context.prompter().inform(restoredMessage());
    return Outcome::Restored;
}

bool RestoreOffer::replaceWithCopy(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    constexpr qint64 ChunkSize = 1 << 20;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(ChunkSize);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            out.cancelWriting();
            return false;
        }
        if (out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return false;
        }
    }
    // Earlier versions kept the file in write-ahead-log mode, and one of their
    // stations that crashed left its log beside the file. That log belongs to the old
    // file: replayed onto a backup made by such a version it would corrupt it. It
    // goes before the copy takes the old file's place.
    for (const QString &suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        QFile stale(target + suffix);
        if (stale.exists() && !stale.remove()) {
            out.cancelWriting();
            return false;
        }
    }
    return out.commit();
}
