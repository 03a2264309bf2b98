#include "admin/CategoryPrices.h"

namespace CategoryPrices {

QString note()
{
    return QStringLiteral("提示：双击数据记录可进行修改。");
}

GridQuery query()
{
    // 类别表 has no key; its few rows are read by counting.
    return {QStringLiteral("select 类别 as 车辆类型, 时价, 基价, 日价, 图标 from 类别表"), {}, {}, false};
}

} // namespace CategoryPrices
