#include "records/RecordQueries.h"

#include "charging/WholeNumber.h"
#include "data/DateTimeText.h"
#include "data/Db.h"
#include "data/TextSearch.h"

namespace RecordQueries {

namespace {

QString selectList()
{
    QStringList list;
    for (const QString &column : columns())
        list.append(column == SerialColumn ? QStringLiteral("ID AS ") + column : column);
    return QStringLiteral("select ") + list.join(QStringLiteral(", ")) + QStringLiteral(" from 数据表");
}

SqlParams window(const Request &request)
{
    return {{QStringLiteral(":str1"), DateTimeText::fromDate(request.from)},
            {QStringLiteral(":str2"), DateTimeText::fromDate(request.to)}};
}

GridQuery newestFirst(const QString &select, const SqlParams &params = {})
{
    GridQuery query;
    query.select = select;
    query.params = params;
    query.keyColumn = SerialColumn.toString();
    query.descending = true;
    return query;
}

// The visits `where` selects (" where ..." or nothing), newest first; their count and
// sums come from the summed columns alone.
GridQuery visits(const QString &where, const SqlParams &params = {})
{
    GridQuery query = newestFirst(selectList() + where, params);
    query.narrowSelect = QStringLiteral("select 总额, 免收金额 from 数据表") + where;
    return query;
}

} // namespace

QStringList modes()
{
    QStringList list
        = {SerialMode.toString(), QStringLiteral("车牌号"), QStringLiteral("ID卡号"), AllMode.toString(),
           LeftMode.toString(),   RecentMode.toString(),    InLotMode.toString(),     PeriodMode.toString()};
    const QStringList searched = columnModes();
    for (const QString &mode : searched) {
        if (!list.contains(mode))
            list.append(mode);
    }
    return list;
}

QStringList columnModes()
{
    return {QStringLiteral("车牌号"),   QStringLiteral("ID卡号"),   QStringLiteral("车辆类型"),
            QStringLiteral("车主名字"), QStringLiteral("车主证件"), QStringLiteral("车主电话"),
            QStringLiteral("车位信息"), QStringLiteral("车属单位"), QStringLiteral("总额"),
            QStringLiteral("放行员"),   QStringLiteral("录入员")};
}

QStringList columns()
{
    return {SerialColumn.toString(),    QStringLiteral("ID卡号"),   QStringLiteral("车牌号"),
            QStringLiteral("车辆类型"), QStringLiteral("车主名字"), QStringLiteral("车主证件"),
            QStringLiteral("车属单位"), QStringLiteral("车主电话"), QStringLiteral("车位信息"),
            QStringLiteral("自定义费"), QStringLiteral("总额"),     QStringLiteral("进入时间"),
            QStringLiteral("离开时间"), QStringLiteral("保管时长"), QStringLiteral("免收金额"),
            QStringLiteral("免收时长"), QStringLiteral("免费时长"), QStringLiteral("时价"),
            QStringLiteral("日价"),     QStringLiteral("录入员"),   QStringLiteral("放行员"),
            QStringLiteral("天数")};
}

QStringList hiddenColumns()
{
    return {QStringLiteral("自定义费"), QStringLiteral("免收时长"), QStringLiteral("免费时长"),
            QStringLiteral("时价"),     QStringLiteral("日价"),     QStringLiteral("录入员"),
            QStringLiteral("放行员")};
}

QList<GridFooter> footers()
{
    return {GridFooter::label(SerialColumn.toString(), QStringLiteral("合计：")),
            GridFooter::sum(QStringLiteral("总额")), GridFooter::sum(QStringLiteral("免收金额"))};
}

GridQuery query(const Db &db, const Request &request)
{
    const Dialect &dialect = db.dialect();
    const QString mode = request.mode.trimmed();
    const QString value = request.value.trimmed();
    const QString select = selectList();

    if (mode == SerialMode) {
        const WholeNumber::Parsed id = WholeNumber::parse(value);
        if (id.status != WholeNumber::Status::Ok)
            throw DbError(notASerialNumberMessage(value));
        return visits(QStringLiteral(" where ID = :str1"), {{QStringLiteral(":str1"), id.value}});
    }
    if (mode == AllMode)
        return visits({});
    if (mode == LeftMode) {
        return visits(
            QStringLiteral(" where 离开时间 is not null and 离开时间 >= :str1 and 离开时间 <= :str2"),
            window(request));
    }
    if (mode == RecentMode) {
        // The 50 latest exits, latest first. Rows without an exit sort lowest, so
        // they fill up the 50 only where fewer vehicles have left. Each part is
        // read on its own in an order the exit-time index serves (an order with
        // the NULLs placed by hand would sort every visit on the server).
        const int cap = RecentExitsCap;
        const QString exits = dialect.limit(
            select + QStringLiteral(" where 离开时间 is not null order by 离开时间 DESC, ID DESC"), cap);
        const QString inLot
            = dialect.limit(select + QStringLiteral(" where 离开时间 is null order by ID DESC"), cap);
        GridQuery recent = newestFirst(dialect.limit(
            QStringLiteral(
                "select * from (select * from (%1) exits union all select * from (%2) in_lot) recent "
                "order by %3, %4 DESC")
                .arg(exits, inLot, dialect.orderNullsLow(QStringLiteral("离开时间"), true), SerialColumn),
            cap));
        recent.sortColumn = QStringLiteral("离开时间");
        return recent;
    }
    if (mode == InLotMode)
        return visits(QStringLiteral(" where 离开时间 is NULL"));
    if (mode == PeriodMode) {
        return visits(QStringLiteral(" where 离开时间 >= :str1 and 离开时间 <= :str2"), window(request));
    }
    // Only a column of the list is ever named in the statement: a typed mode is
    // text from the operator, and as a column name it could change the statement.
    if (!columnModes().contains(mode))
        throw DbError(unknownModeMessage(mode));
    // The search for a part of a value is done once, here, and the IDs found are kept, so that the grid's
    // count, pages and sums look rows up by key instead of searching again for each of them.
    const QString matches = Dialect::quoted(matchTable());
    db.execute(
        QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS %1 (ID bigint PRIMARY KEY)").arg(matches));
    db.execute(QStringLiteral("DELETE FROM %1").arg(matches));
    const QList<qint64> ids = TextSearch::newestContaining(db, mode, value, ColumnSearchCap);
    // The file takes at most 999 bound values a statement.
    constexpr qsizetype PerInsert = 500;
    for (qsizetype first = 0; first < ids.size(); first += PerInsert) {
        QStringList values;
        SqlParams params;
        for (qsizetype k = first; k < qMin(first + PerInsert, ids.size()); ++k) {
            const QString name = QStringLiteral(":k%1").arg(k - first);
            values.append(QLatin1Char('(') + name + QLatin1Char(')'));
            params.append({name, ids.at(k)});
        }
        db.execute(QStringLiteral("INSERT INTO %1 (ID) VALUES ").arg(matches) + values.join(QLatin1Char(',')),
                   params);
    }
    dialect.describeFilledTable(db, matchTable());
    return visits(QStringLiteral(" where ID in (select ID from %1)").arg(matches));
}

QString matchTable()
{
    return QStringLiteral("记录查询结果");
}

QString countText(qint64 rows)
{
    return QStringLiteral("记录总数[ %1 ]").arg(rows);
}

QString serialText(qint64 id)
{
    return QStringLiteral("%1").arg(id, 6, 10, QLatin1Char('0'));
}

QString unknownModeMessage(const QString &mode)
{
    return QStringLiteral("“%1”不是可以查询的项目，请从查询方式的列表中选择。").arg(mode);
}

QString notASerialNumberMessage(const QString &value)
{
    return QStringLiteral("“%1”不是有效的流水号，请输入数字。").arg(value);
}

} // namespace RecordQueries
