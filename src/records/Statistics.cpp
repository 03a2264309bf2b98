#include "records/Statistics.h"

#include "data/DateTimeText.h"

#include <algorithm>

QStringList Statistics::names()
{
    return {QStringLiteral("已离开车辆类型统计"), QStringLiteral("在场车辆类型统计"),
            QStringLiteral("近日销售额统计"),     QStringLiteral("近月销售额统计"),
            QStringLiteral("近年销售额统计"),     QStringLiteral("本月车属单位统计"),
            QStringLiteral("本年车属单位统计")};
}

std::optional<QDate> Statistics::windowStart(Kind kind, const QDateTime &now)
{
    // QDate's month and year steps already fall back to the month's last day.
    const QDate today = now.date();
    switch (kind) {
    case Kind::LeftByType:
    case Kind::InLotByType:
        return std::nullopt;
    case Kind::TakingsByDay:
        return today.addDays(-4);
    case Kind::TakingsByMonth:
    case Kind::EntriesByUnitMonths:
        return today.addMonths(-2).addDays(1);
    case Kind::TakingsByYear:
    case Kind::EntriesByUnitYears:
        return today.addYears(-2).addMonths(1);
    }
    return std::nullopt;
}

Statistics::Statement Statistics::statement(Kind kind, const Dialect &dialect, const QDateTime &now)
{
    Statement result;
    const std::optional<QDate> start = windowStart(kind, now);
    if (start)
        result.params = {{QStringLiteral(":start"), DateTimeText::fromDate(*start)}};

    // Grouped by the bare column, so that an index on it can serve the grouping;
    // run() joins the NULL group to the empty one.
    const auto countBy = [&](const QString &column, const QString &condition) {
        result.labelColumn = column;
        result.sql = QStringLiteral("select count(ID) as 单位总值,%1 from 数据表 where %2 group by %1")
                         .arg(column, condition);
    };
    const auto takingsBy = [&](Dialect::DatePart part) {
        const QString group = dialect.dateGroup(QStringLiteral("离开时间"), part);
        result.labelColumn = QStringLiteral("时间");
        result.sql = QStringLiteral("select coalesce(sum(总额),0) as 单位总值,%1 as 时间 from 数据表 "
                                    "where 离开时间>=:start group by %1")
                         .arg(group);
    };

    switch (kind) {
    case Kind::LeftByType:
        countBy(QStringLiteral("车辆类型"), QStringLiteral("离开时间 is not null"));
        break;
    case Kind::InLotByType:
        countBy(QStringLiteral("车辆类型"), QStringLiteral("离开时间 is null"));
        break;
    case Kind::TakingsByDay:
        takingsBy(Dialect::DatePart::Day);
        break;
    case Kind::TakingsByMonth:
        takingsBy(Dialect::DatePart::Month);
        break;
    case Kind::TakingsByYear:
        takingsBy(Dialect::DatePart::Year);
        break;
    case Kind::EntriesByUnitMonths:
    case Kind::EntriesByUnitYears:
        countBy(QStringLiteral("车属单位"), QStringLiteral("进入时间>=:start"));
        break;
    }
    return result;
}

QList<Statistics::Bar> Statistics::run(Db &db, Kind kind, const QDateTime &now)
{
    const Statement query = statement(kind, db.dialect(), now);
    QList<Bar> bars;
    DbRows rows = db.exec(query.sql, query.params);
    while (rows.next()) {
        // A NULL label and an empty one are the same bar to the reader.
        const Bar bar {rows.text(1), integerOf(rows.value(0), ValueColumn.toString())};
        const auto same
            = std::find_if(bars.begin(), bars.end(), [&](const Bar &b) { return b.label == bar.label; });
        if (same == bars.end())
            bars.append(bar);
        else
            same->value += bar.value;
    }
    // Sorted here, not by the engine: the file and the server order text differently.
    std::sort(bars.begin(), bars.end(), [](const Bar &a, const Bar &b) { return a.label < b.label; });
    return bars;
}
