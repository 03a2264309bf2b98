#pragma once

#include "data/Db.h"

#include <QDateTime>
#include <QString>

// The three lists behind the takings of a shift, shown in the query result
// window: the releases, the monthly fees and the recharges of one operator
// since the shift's start.
class ShiftDetails
{
public:
    enum class Kind
    {
        Releases, // "显示收费明细"
        MonthlyFees, // "显示缴费明细"
        Recharges, // "显示充值明细"
    };

    struct Query
    {
        QString title; // with its blank at each end
        QString sql;
        SqlParams params;
    };

    static Query query(Kind kind, const QString &operatorName, const QDateTime &shiftStart);
};
