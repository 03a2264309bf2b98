/*
 * Builds the SQL text and bound parameters behind the combined query window. choices() fills the
 * drop-downs from 单位表 and 类别表; details() and grouped() turn Filters into a Statement, both sharing
 * the date window parameters and the drop-down conditions. Column names come only from fixed
 * literals chosen in code; values typed or picked by the operator always travel as bound
 * parameters.
 */
#include "records/CombinedQuery.h"

#include "data/DateTimeText.h"

#include <algorithm>

namespace {

// All first, then the rest in order: the operator finds a name where he expects it.
QStringList sortedAfterAll(QStringList items)
{
    std::sort(items.begin(), items.end(),
              [](const QString &a, const QString &b) { return QString::localeAwareCompare(a, b) < 0; });
    // Prepended after sorting, so All stays first whatever the collation puts ahead of it.
    items.prepend(CombinedQuery::All.toString());
    return items;
}

bool isAll(const QString &text)
{
    return text == CombinedQuery::All;
}

// The conditions of the four drop-downs, values bound.
void addChoiceConditions(const CombinedQuery::Filters &filters, QString &sql, SqlParams &params)
{
    // Ties each filter value to its column and placeholder; the reference stays valid only while
    // filters lives.
    const struct
    {
        const QString &value;
        const char16_t *column;
        const char16_t *param;
    } choices[] = {
        {filters.unit, u"车属单位", u":unit"},
        {filters.type, u"车辆类型", u":type"},
        {filters.space, u"车位信息", u":space"},
        {filters.monthly, u"包月", u":monthly"},
    };
    for (const auto &choice : choices) {
        if (isAll(choice.value))
            continue;
        const QString param = QString::fromUtf16(choice.param);
        // Example: unit "X" appends " and 车属单位=:unit" and binds :unit to "X".
        sql += QStringLiteral(" and %1=%2").arg(QString::fromUtf16(choice.column), param);
        params.append({param, choice.value});
    }
}

SqlParams windowParams(const CombinedQuery::Filters &filters)
{
    // Both dates go through DateTimeText, so they compare in the same text form as the stored
    // times.
    return {{QStringLiteral(":start"), DateTimeText::fromDate(filters.start)},
            {QStringLiteral(":end"), DateTimeText::fromDate(filters.end)}};
}

} // namespace

CombinedQuery::Choices CombinedQuery::choices(Db &db)
{
    QStringList units;
    QStringList spaces;
    DbRows unitRows = db.exec(QStringLiteral("select 车属单位, 车位信息 from 单位表"));
    while (unitRows.next()) {
        units.append(unitRows.text(0));
        spaces.append(unitRows.text(1));
    }
    QStringList types;
    DbRows typeRows = db.exec(QStringLiteral("select 类别 from 类别表"));
    while (typeRows.next())
        types.append(typeRows.text(0));
    // The monthly choices keep their fixed order, with All in the middle and not sorted.
    return {sortedAfterAll(units),
            sortedAfterAll(types),
            sortedAfterAll(spaces),
            {QStringLiteral("否"), All.toString(), QStringLiteral("是")}};
}

QDate CombinedQuery::defaultStart(const QDate &today)
{
    return QDate(today.year(), today.month(), 1);
}

QDate CombinedQuery::defaultEnd(const QDate &today)
{
    return today.addDays(1);
}

CombinedQuery::Statement CombinedQuery::details(const Filters &filters)
{
    // Vehicles in the lot have no exit time: for them the window is on the entry.
    const QString windowColumn = filters.inLot ? QStringLiteral("进入时间") : QStringLiteral("离开时间");
    Statement statement;
    statement.sql
        = QStringLiteral("select ID as 流水号,ID卡号,车牌号,车辆类型,车主名字,车属单位,车主电话,车主证件,"
                         "车位信息,总额,进入时间,离开时间 from 数据表 where (%1>=:start and %1<=:end)")
              .arg(windowColumn);
    statement.params = windowParams(filters);
    addChoiceConditions(filters, statement.sql, statement.params);
    if (filters.inLot)
        statement.sql += QStringLiteral(" and 离开时间 is null");
    if (filters.left)
        statement.sql += QStringLiteral(" and 离开时间 is not null");
    return statement;
}

CombinedQuery::Statement CombinedQuery::grouped(Grouping grouping, const Filters &filters)
{
    const QString group
        = grouping == Grouping::ByOperator ? QStringLiteral("放行员") : QStringLiteral("车辆类型");
    const QString label
        = grouping == Grouping::ByOperator ? QStringLiteral("收费员") : QStringLiteral("车辆类型");
    Statement statement;
    statement.sql
        = QStringLiteral(
              "select coalesce(%1,'') as %2,count(车牌号) as 收费车数,coalesce(sum(总额),0) as 金额 "
              "from 数据表 where (离开时间>=:start and 离开时间<=:end)")
              .arg(group, label);
    statement.params = windowParams(filters);
    addChoiceConditions(filters, statement.sql, statement.params);
    // Grouping by the same coalesce expression as the select keeps the two consistent; order by 1
    // sorts on the label column.
    statement.sql += QStringLiteral(" group by coalesce(%1,'') order by 1").arg(group);
    return statement;
}
