/*
 * Adds up the money one operator took, from three tables, each with one scalar sum query. Every
 * query is built by the same helper, which adds a lower time bound and, when given, an upper one.
 */
#include "shifts/Takings.h"

#include "data/Db.h"

namespace {

// The select must already end in a where clause; the helper appends time conditions with "and".
// Both bounds are inclusive: with the window ending at 16:00:00, a row stamped exactly 16:00:00 is
// counted here.
qint64 sum(const Db &db, const QString &select, const QString &timeColumn, const QString &operatorName,
           const QDateTime &from, const std::optional<QDateTime> &until)
{
    QString sql = select + QStringLiteral(" and ") + timeColumn + QStringLiteral(" >= :mytime");
    SqlParams params = {{QStringLiteral(":op"), operatorName}, {QStringLiteral(":mytime"), from}};
    if (until) {
        sql += QStringLiteral(" and ") + timeColumn + QStringLiteral(" <= :until");
        params.append({QStringLiteral(":until"), *until});
    }
    return integerOf(db.scalar(sql, params), timeColumn);
}

} // namespace

Takings Takings::compute(const Db &db, const QString &operatorName, const QDateTime &from,
                         const std::optional<QDateTime> &until)
{
    Takings takings;
    takings.releases = sum(db, QStringLiteral("select sum(总额) as 新总额 from 数据表 where 放行员 = :op"),
                           QStringLiteral("离开时间"), operatorName, from, until);
    takings.monthlyFees
        = sum(db, QStringLiteral("select sum(月费) as 新月费 from 缴费记录表 where 操作员 = :op"),
              QStringLiteral("缴费时间"), operatorName, from, until);
    // Only positive 充值金额 rows are summed, so negative recharge rows never lower the total.
    takings.recharges = sum(
        db,
        QStringLiteral("select sum(充值金额) as 新金额 from 充值记录表 where 操作员 = :op and 充值金额 > 0"),
        QStringLiteral("充值时间"), operatorName, from, until);
    return takings;
}
