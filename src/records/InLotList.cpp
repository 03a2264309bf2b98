/*
 * Builds the statement for the vehicles still in the lot and reads its rows into Vehicle values.
 * statement starts from the visits with no exit time and appends one bound condition for each
 * filter that is not its all item, in the order province, type, monthly. vehicles runs that
 * statement and maps each row's 图标 text to an icon index.
 */
#include "records/InLotList.h"

#include "data/BoundValues.h"
#include "entry/Provinces.h"

namespace InLotList {

QString allProvinces()
{
    return QStringLiteral("全部省份");
}

QString allTypes()
{
    return QStringLiteral("全部车型");
}

QString monthlyItem()
{
    return QStringLiteral("包月");
}

QString temporaryItem()
{
    return QStringLiteral("临时");
}

QString allItem()
{
    return QStringLiteral("全部");
}

QStringList provinceItems()
{
    return QStringList {allProvinces()} + Provinces::all();
}

QStringList monthlyItems()
{
    return {monthlyItem(), temporaryItem(), allItem()};
}

QString countText(qsizetype vehicles)
{
    return QStringLiteral("停车场内共有[%1]辆车").arg(vehicles);
}

Statement statement(const Dialect &dialect, const Filters &filters)
{
    Statement result;
    result.sql = QStringLiteral("select ID, 车牌号, 图标 from 数据表 where 离开时间 is NULL");
    // The province is matched through the dialect's contains pattern on the plate, so any part
    // typed into the filter narrows the list.
    if (filters.province != allProvinces()) {
        result.sql += QStringLiteral(" and ")
            + dialect.containsLike(QStringLiteral("车牌号"), QStringLiteral(":province"));
        result.params.append({QStringLiteral(":province"), Dialect::likePattern(filters.province)});
    }
    if (filters.type != allTypes()) {
        result.sql += QStringLiteral(" and 车辆类型 = :type");
        result.params.append({QStringLiteral(":type"), filters.type});
    }
    // Any other monthly text, the all item or something typed, adds no condition; 包月 is compared
    // with 是 for the monthly item and 否 for the temporary one.
    if (filters.monthly == monthlyItem() || filters.monthly == temporaryItem()) {
        result.sql += QStringLiteral(" and 包月 = :monthly");
        result.params.append(
            {QStringLiteral(":monthly"),
             filters.monthly == monthlyItem() ? QStringLiteral("是") : QStringLiteral("否")});
    }
    return result;
}

QList<Vehicle> vehicles(Db &db, const Filters &filters)
{
    const Statement s = statement(db.dialect(), filters);
    DbRows rows = db.exec(s.sql, s.params);
    QList<Vehicle> result;
    while (rows.next())
        result.append({rows.value(0).toLongLong(), rows.text(1), iconIndex(rows.text(2))});
    return result;
}

int iconIndex(const QString &icon)
{
    // For example "" gives 0, "3" gives 2, and "0" or "x" gives -1.
    if (icon.isEmpty())
        return 0;
    qint64 number = 0;
    if (!BoundValues::parseInteger(icon, &number) || number < 1)
        return -1;
    return int(number - 1);
}

} // namespace InLotList
