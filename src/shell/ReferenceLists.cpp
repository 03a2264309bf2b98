/*
 * Reads the three reference lists from the database, one query per list, with each row's columns
 * taken as text.
 */
#include "shell/ReferenceLists.h"

#include "data/Db.h"

QStringList ReferenceLists::loadCategories(Db &db)
{
    // No ordering is asked for, so categories and units come in whatever order the engine returns.
    QSqlQuery query = db.exec(QStringLiteral("select 类别 from 类别表"));
    QStringList result;
    while (Db::next(query))
        result.append(textOf(query.value(0)));
    return result;
}

QList<ReferenceLists::Unit> ReferenceLists::loadUnits(Db &db)
{
    QSqlQuery query = db.exec(QStringLiteral("select 车属单位, 车位信息 from 单位表"));
    QList<Unit> result;
    while (Db::next(query))
        result.append({textOf(query.value(0)), textOf(query.value(1))});
    return result;
}

QStringList ReferenceLists::loadAccounts(Db &db)
{
    // Accounts come in ID order, unlike the login window's list, which is ordered by last login.
    QSqlQuery query = db.exec(QStringLiteral("select 帐号 from 登陆表 order by ID"));
    QStringList result;
    while (Db::next(query))
        result.append(textOf(query.value(0)));
    return result;
}
