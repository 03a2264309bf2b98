#pragma once

#include "data/Db.h"

#include <QList>
#include <QString>
#include <QStringList>

// The vehicles still in the lot (a visit without exit time), narrowed by three
// filters. Read whole at every keystroke in a filter, so it stays one statement
// an index serves: the visits without exit time are a few thousand of a million.
namespace InLotList {

QString allProvinces(); // "全部省份"
QString allTypes(); // "全部车型"
QString monthlyItem(); // "包月"
QString temporaryItem(); // "临时"
QString allItem(); // "全部"
QStringList provinceItems(); // "全部省份" and the provinces
QStringList monthlyItems(); // "包月" "临时" "全部"
QString countText(qsizetype vehicles); // "停车场内共有[n]辆车"

struct Filters
{
    QString province = allProvinces(); // found anywhere in the plate
    QString type = allTypes();
    QString monthly = allItem();
};

struct Statement
{
    QString sql;
    SqlParams params;
};
// Conditions in the order province, type, monthly; values bound.
Statement statement(const Dialect &dialect, const Filters &filters);

struct Vehicle
{
    qint64 id = 0;
    QString plate;
    int iconIndex = 0; // into the loaded icons; -1 for none
};
// Unordered: the list sorts by plate.
QList<Vehicle> vehicles(Db &db, const Filters &filters);

// 图标 counts from 1; an empty one shows the first icon, anything else that is
// no number shows none.
int iconIndex(const QString &icon);

} // namespace InLotList
