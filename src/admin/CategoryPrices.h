#pragma once

#include "records/GridQuery.h"

// The vehicle categories with their prices, as the settings window lists them.
namespace CategoryPrices {

QString note(); // "提示：双击数据记录可进行修改。"
GridQuery query(); // 类别 titled "车辆类型", 时价, 基价, 日价, 图标

} // namespace CategoryPrices
