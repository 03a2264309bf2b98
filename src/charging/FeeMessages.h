#pragma once

#include <QString>
#include <QStringView>

// What the operator reads when a fee cannot be worked out. Each names the value
// at fault so that the attendant knows which setting or price to correct.
namespace FeeMessages {

// Names of the values, as the pages and the settings window label them.
inline constexpr QStringView HourPrice = u"时价";
inline constexpr QStringView DayPrice = u"日价";
inline constexpr QStringView BasePrice = u"基价";
inline constexpr QStringView CustomFee = u"自定义费";
inline constexpr QStringView PeriodHours = u"时间段";
inline constexpr QStringView FirstTierHours = u"停留超过";
inline constexpr QStringView Total = u"总额";

// "时价“abc”不是整数，无法计算费用。"
QString notWholeNumber(QStringView what, const QString &value);
// A run of digits beyond the 64-bit range.
QString numberTooLarge(QStringView what, const QString &value);
// The setting "几小时算一天" below 1.
QString hoursPerDayInvalid(qint64 value);
QString entryTimeInvalid(const QString &value);
QString expiryInvalid(const QString &value);
QString nowInvalid();
// An amount that does not fit the database's whole-number columns.
QString totalOutOfRange();

} // namespace FeeMessages
