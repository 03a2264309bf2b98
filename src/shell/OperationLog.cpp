/*
 * Writes and reads 日志表. add inserts one row with the time as text, search lists a date range, and
 * deleteEntry removes one row after a permission check and a confirmation through the prompter.
 * The fixed texts are the actions written and the prompts shown.
 */
#include "shell/OperationLog.h"

#include "common/Prompter.h"
#include "data/DateTimeText.h"
#include "data/Db.h"
#include "shell/ShellContext.h"

QString OperationLog::loginText()
{
    return QStringLiteral("登陆系统");
}

QString OperationLog::passwordChangedText()
{
    return QStringLiteral("修改密码");
}

QString OperationLog::deleteQuestion(const QString &time)
{
    return QStringLiteral("确认要删除所选记录行吗？时间为：") + time;
}

QString OperationLog::deletedMessage()
{
    return QStringLiteral("所选记录已经删除，请稍后3-5秒钟再刷新。");
}

void OperationLog::add(Db &db, const QString &operatorName, const QString &text, const QDateTime &now)
{
    db.execute(QStringLiteral("insert into 日志表(操作员,操作,时间) values(:str0,:str1,:str2)"),
               {{QStringLiteral(":str0"), operatorName},
                {QStringLiteral(":str1"), text},
                {QStringLiteral(":str2"), DateTimeText::fromDateTime(now)}});
}

QList<LogEntry> OperationLog::search(Db &db, const QDate &from, const QDate &to)
{
    // The bounds are compared as text, so the stored times must use the same format as
    // DateTimeText for the range to hold; newest first means highest ID first, not latest time.
    DbRows query = db.exec(QStringLiteral("select ID, 操作员, 操作, 时间 from 日志表 "
                                          "where 时间 >= :str1 and 时间 <= :str2 order by ID DESC"),
                           {{QStringLiteral(":str1"), DateTimeText::fromDate(from)},
                            {QStringLiteral(":str2"), DateTimeText::fromDate(to)}});
    QList<LogEntry> rows;
    while (query.next()) {
        rows.append({integerOf(query.value(0), QStringLiteral("ID")), textOf(query.value(1)),
                     textOf(query.value(2)), textOf(query.value(3))});
    }
    return rows;
}

bool OperationLog::deleteEntry(ShellContext &context, const std::optional<LogEntry> &current)
{
    // The permission is checked before anything else, so a non-administrator gets the message even
    // when no row is selected.
    if (!context.session().isAdministrator()) {
        context.prompter().inform(Session::noPermissionMessage());
        return false;
    }
    // No row selected: nothing is asked or shown.
    if (!current)
        return false;
    if (!context.prompter().askYesNo(deleteQuestion(current->time), Prompter::Icon::Warning))
        return false;
    // Deleted by ID, so only the selected row goes, even when several rows share its time.
    context.db().execute(QStringLiteral("delete from 日志表 where ID = :str1"),
                         {{QStringLiteral(":str1"), current->id}});
    context.prompter().inform(deletedMessage());
    return true;
}
