#pragma once

#include "data/Db.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// The seven statistics of the statistics page: each one grouping query over the
// visits, run in the database, that gives a value (单位总值) per label.
class Statistics
{
public:
    enum class Kind
    {
        LeftByType, // 已离开车辆类型统计
        InLotByType, // 在场车辆类型统计
        TakingsByDay, // 近日销售额统计
        TakingsByMonth, // 近月销售额统计
        TakingsByYear, // 近年销售额统计
        EntriesByUnitMonths, // 本月车属单位统计
        EntriesByUnitYears, // 本年车属单位统计
    };

    static constexpr QStringView PageTitle = u" 数据统计↓";
    static constexpr QStringView ShowButton = u"显示结果";
    static constexpr QStringView DepthBox = u"立体效果";
    static constexpr QStringView ChartTitle = u"车辆数据统计图";
    static constexpr QStringView Hint = u"提示： 往下拉动可以放大，往上拉动可以缩小";
    static constexpr QStringView NothingChosenMessage = u"请选择下拉列表，谢谢";
    static constexpr QStringView ValueColumn = u"单位总值";
    // The chart's context menu.
    static constexpr QStringView PieItem = u"饼状图";
    static constexpr QStringView BarItem = u"柱状图";
    static constexpr QStringView PointItem = u"点阵图";
    static constexpr QStringView LineItem = u"折线图";
    static constexpr QStringView BackgroundItem = u"背景";
    static constexpr QStringView ExportItem = u"导出分析图片";
    static constexpr QStringView CancelItem = u"取消";
    static constexpr QStringView ExportFilter = u"位图文件 (*.BMP)";

    struct Bar
    {
        QString label; // empty for the rows without one
        qint64 value = 0;
        bool operator==(const Bar &other) const = default;
    };

    struct Statement
    {
        QString sql;
        SqlParams params;
        QString labelColumn;
    };

    // The names in the drop-down, in the order of Kind.
    static QStringList names();
    static constexpr int Count = 7;

    // Where the statistic's window starts, as a date (midnight); none for the type
    // counts, which take every visit. Month and year steps keep the day of the month
    // where the target month has it and take its last day otherwise. The windows
    // have no upper end.
    static std::optional<QDate> windowStart(Kind kind, const QDateTime &now);
    static Statement statement(Kind kind, const Dialect &dialect, const QDateTime &now);
    // The bars in order of their labels (dates in time order); every visit without
    // a label counts in one bar with an empty label.
    static QList<Bar> run(Db &db, Kind kind, const QDateTime &now);
};
