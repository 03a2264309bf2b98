#pragma once

#include <QStringView>

// The values of the setting "计费方式". The fee rules compare the setting with
// these texts exactly; any other text (the empty one included) charges nothing
// beyond what the visit was loaded with.
namespace BillingMode {

inline constexpr QStringView ByDays = u"按天数计算";
inline constexpr QStringView TimedPeriod = u"按时间段计时收费";
inline constexpr QStringView PeriodTiers = u"按时间段基价时价日价";
inline constexpr QStringView BasePlusHours = u"按基价+(小时*时价)收费";
inline constexpr QStringView ByHours = u"按小时计算";

// Tariffs made for particular car parks, named after them.
inline constexpr QStringView Beiwan = u"北湾保管场";
inline constexpr QStringView Nanping = u"南屏雪松停车场";
inline constexpr QStringView Lanchuan = u"岚川物流停车场";
inline constexpr QStringView Donggang = u"东港停车场";
inline constexpr QStringView Qinglan = u"青岚停车场";

} // namespace BillingMode
