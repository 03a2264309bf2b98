#pragma once

#include <QString>

// The two columns of a 月卡表 row that the fee rules read, as texts
// (a NULL column is empty text).
struct MonthlyCardRow
{
    QString expiry; // 到期时间
    QString balance; // 余额
};
