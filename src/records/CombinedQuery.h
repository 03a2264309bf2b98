#pragma once

#include "data/Db.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QStringView>

// The combined query over the visits: a date window on the exit time (or the
// entry time for vehicles in the lot) narrowed by owner unit, vehicle type,
// parking space, in-lot or left state and monthly card. The window TPubDateSearch
// only copies its controls into Filters and hands the statement on.
class CombinedQuery
{
public:
    static constexpr QStringView Caption = u"综 合 查 询";
    static constexpr QStringView TakingsTitle = u"收费统计表";
    static constexpr QStringView VehicleTypeTitle = u"车型统计表";
    static constexpr QStringView All = u"全部";
    static constexpr QStringView UnitLabel = u"车属单位：";
    static constexpr QStringView TypeLabel = u"车辆类型：";
    static constexpr QStringView SpaceLabel = u"车位信息：";
    static constexpr QStringView MonthlyLabel = u"是否包月：";
    static constexpr QStringView StartLabel = u"开始时间：";
    static constexpr QStringView EndLabel = u"结束时间：";
    static constexpr QStringView InLotBox = u"场内车辆";
    static constexpr QStringView LeftBox = u"离开车辆";
    static constexpr QStringView RunButton = u" 开 始 统 计";
    // The grouped tables offered when the window is opened for one of the two reports.
    static constexpr QStringView ByOperatorButton = u"按收费员汇总";
    static constexpr QStringView ByTypeButton = u"按车辆类型汇总";

    // A control reading All adds no condition; so does an unticked box.
    struct Filters
    {
        QString unit = All.toString();
        QString type = All.toString();
        QString space = All.toString();
        QString monthly = All.toString();
        bool inLot = false;
        bool left = true;
        QDate start;
        QDate end;
    };

    enum class Grouping
    {
        ByOperator, // 收费员, 收费车数, 金额
        ByVehicleType, // 车辆类型, 收费车数, 金额
    };

    struct Statement
    {
        QString sql;
        SqlParams params;
    };

    // The choices of the drop-downs, each starting with All and sorted after it.
    struct Choices
    {
        QStringList units;
        QStringList types;
        QStringList spaces;
        QStringList monthly;
    };

    // Read afresh each time the window opens: 单位表 for the units and spaces (one
    // entry per row, duplicates kept), 类别表 for the types.
    static Choices choices(Db &db);
    // The window's dates when it opens: the first of this month, and tomorrow.
    static QDate defaultStart(const QDate &today);
    static QDate defaultEnd(const QDate &today);

    // The detail rows that " 开 始 统 计" lists.
    static Statement details(const Filters &filters);
    // Takings over the vehicles that left within the window, by exit time, grouped;
    // the unit, type, space and monthly filters apply, the two boxes do not.
    static Statement grouped(Grouping grouping, const Filters &filters);
};
