#include "admin/HistoryClearing.h"

#include "common/Clock.h"
#include "common/Prompter.h"
#include "data/Backup.h"
#include "data/Db.h"
#include "shell/ShellContext.h"

namespace {

struct HistoryTable
{
    const char16_t *name;
    const char16_t *counter; // the auto-number that starts at 1 again, or nullptr
};

// In the order the deletions run.
constexpr HistoryTable HistoryTables[] = {
    {u"数据表", u"ID"},   {u"缴费记录表", nullptr}, {u"充值记录表", nullptr},
    {u"结算表", u"编号"}, {u"上班表", u"编号"},     {u"日志表", u"ID"},
};

} // namespace

QString HistoryClearing::question()
{
    return QStringLiteral("您确定要清空历史数据吗?");
}

QString HistoryClearing::doneMessage()
{
    return QStringLiteral("操作完毕，请重启软件。");
}

QString HistoryClearing::refusedMessage(const QString &backupFailure)
{
    return QStringLiteral("没有清空历史数据。") + backupFailure;
}

QString HistoryClearing::clear(Db &db, const QString &password, const QString &programDir, const QDate &day)
{
    Transaction transaction = db.transaction();
    // From here on no other station writes to these tables (on the file, no station
    // writes at all) until the deletions are committed.
    QStringList held;
    for (const HistoryTable &table : HistoryTables) {
        const QString name = QString::fromUtf16(table.name);
        if (db.dialect().tableExists(db, name))
            held.append(name);
    }
    db.dialect().holdWritesTo(db, held);

    QString backup;
    try {
        backup = Backup::write(db, password, programDir, day);
    } catch (const DbError &error) {
        throw BackupFailed(Backup::failedMessage(error.displayText()));
    }

    for (const HistoryTable &table : HistoryTables) {
        const QString name = QString::fromUtf16(table.name);
        db.execute(QStringLiteral("delete from %1").arg(Dialect::quoted(name)));
        if (table.counter) {
            for (const QString &statement :
                 db.dialect().restartCounter(name, QString::fromUtf16(table.counter)))
                db.execute(statement);
        }
    }
    transaction.commit();
    return backup;
}

HistoryClearing::Outcome HistoryClearing::run(ShellContext &context, const QString &programDir,
                                              const QString &password)
{
    Prompter &prompter = context.prompter();
    if (!prompter.askYesNo(question()))
        return Outcome::Declined;
    try {
        clear(context.db(), password, programDir, context.clock().now().date());
    } catch (const BackupFailed &failure) {
        prompter.warn(refusedMessage(failure.message()));
        return Outcome::Failed;
    } catch (const DbError &error) {
        prompter.warn(error.displayText());
        return Outcome::Failed;
    }
    // Told only now: no message waits for the operator while the tables are held.
    prompter.inform(Backup::doneMessage());
    prompter.inform(doneMessage());
    return Outcome::Cleared;
}
