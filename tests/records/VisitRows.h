#pragma once

#include "data/Db.h"

#include <QString>
#include <QVariant>

// One visit row with the columns the statistics and the combined query read;
// an invalid QVariant leaves the column NULL.
struct VisitRow
{
    QString plate;
    QVariant type;
    QVariant unit;
    QVariant space;
    QVariant monthly;
    QString entry;
    QVariant exit;
    QVariant total;
    QVariant releaser;

    void insert(Db &db) const
    {
        db.execute(
            QStringLiteral(
                "insert into 数据表(车牌号,车辆类型,车属单位,车位信息,包月,进入时间,离开时间,总额,放行员) "
                "values(:p,:y,:u,:s,:m,:e,:x,:t,:r)"),
            {{QStringLiteral(":p"), plate},
             {QStringLiteral(":y"), type},
             {QStringLiteral(":u"), unit},
             {QStringLiteral(":s"), space},
             {QStringLiteral(":m"), monthly},
             {QStringLiteral(":e"), entry},
             {QStringLiteral(":x"), exit},
             {QStringLiteral(":t"), total},
             {QStringLiteral(":r"), releaser}});
    }
};
