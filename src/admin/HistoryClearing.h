#pragma once

#include "data/DbError.h"

#include <QDate>
#include <QString>

class Db;
class ShellContext;

// "清空历史数据": the visits, payments, top-ups, settlements, duty rows and log
// go, and their serial numbers start at 1 again; monthly cards, settings,
// categories, units and accounts stay. Nothing is deleted unless the day's backup
// was written and proved whole first, and no other station writes from the start
// of that backup to the end of the deletions, so every row deleted is in it.
class HistoryClearing
{
public:
    enum class Outcome
    {
        Declined, // the operator answered No
        Failed, // nothing deleted; the reason was shown
        Cleared // the caller ends the run (ShellRequests::mainWindowCloseRequested)
    };

    static QString question(); // "您确定要清空历史数据吗?"
    static QString doneMessage(); // "操作完毕，请重启软件。"
    // Shown when the backup failed: "没有清空历史数据。" + the backup's failure.
    static QString refusedMessage(const QString &backupFailure);

    // Asks; backs up into programDir/BakData and clears in one transaction; shows
    // "备份操作完毕!" and then doneMessage(), or why nothing was deleted. Cleared
    // tells the caller that this run must end: its duty row no longer exists.
    static Outcome run(ShellContext &context, const QString &programDir, const QString &password);

    // The backup and the deletions without questions. Throws BackupFailed (a
    // DbError whose message is Backup::failedMessage) when the backup could not be
    // written or proved, DbError when a deletion failed; in both cases nothing is
    // deleted. Returns the backup's path.
    class BackupFailed : public DbError
    {
    public:
        using DbError::DbError;
    };
    static QString clear(Db &db, const QString &password, const QString &programDir, const QDate &day);
};
