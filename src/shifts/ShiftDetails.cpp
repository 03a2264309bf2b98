/*
 * Builds the title, SQL and bound parameters of one of the three shift detail lists. Every kind
 * binds :op to the operator and :start to the shift start.
 */
#include "shifts/ShiftDetails.h"

ShiftDetails::Query ShiftDetails::query(Kind kind, const QString &operatorName, const QDateTime &shiftStart)
{
    // The start is bound as a QDateTime, not as DateTimeText.
    const SqlParams params = {{QStringLiteral(":op"), operatorName}, {QStringLiteral(":start"), shiftStart}};
    switch (kind) {
    // Releases are matched on the release time and on the releasing operator, not on the operator
    // who made the entry.
    case Kind::Releases:
        return {QStringLiteral(" 交班收费明细 "),
                QStringLiteral(
                    "select ID as 流水号,车牌号,车主名字,车辆类型,总额,录入员,放行员,进入时间,离开时间 "
                    "from 数据表 where 离开时间 >= :start and 放行员 = :op"),
                params};
    case Kind::MonthlyFees:
        return {QStringLiteral(" 交班缴费明细 "),
                QStringLiteral("select * from 缴费记录表 where 操作员 = :op and 缴费时间 >= :start"), params};
    case Kind::Recharges:
        // Deductions at release are negative rows: no money taken.
        return {QStringLiteral(" 交班充值明细 "),
                QStringLiteral(
                    "select * from 充值记录表 where 操作员 = :op and 充值时间 >= :start and 充值金额 > 0"),
                params};
    }
    // Reached only for a Kind outside the three cases, and returns an empty title, SQL and
    // parameter list.
    return {};
}
