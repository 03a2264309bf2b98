/*
 * Builds the operator-facing error texts that FeeRules throws inside DbError. Each one fills the
 * label and value at fault into a fixed template with QString::arg. totalOutOfRange prints the
 * qint32 limits, the same bounds FeeRules checks totals against, so the message always states the
 * range actually enforced.
 */
#include "charging/FeeMessages.h"

#include <limits>

namespace FeeMessages {

QString notWholeNumber(QStringView what, const QString &value)
{
    return QStringLiteral("%1“%2”不是整数，无法计算费用。").arg(what, value);
}

QString numberTooLarge(QStringView what, const QString &value)
{
    return QStringLiteral("%1“%2”超出整数范围，无法计算费用。").arg(what, value);
}

QString hoursPerDayInvalid(qint64 value)
{
    return QStringLiteral("设置“几小时算一天”为%1，应为大于0的整数，无法计算天数。").arg(value);
}

QString entryTimeInvalid(const QString &value)
{
    return QStringLiteral("进入时间“%1”不是有效的日期时间，无法计算费用。").arg(value);
}

QString expiryInvalid(const QString &value)
{
    return QStringLiteral("月卡到期时间“%1”不是有效的日期，无法计算费用。").arg(value);
}

QString nowInvalid()
{
    return QStringLiteral("当前时间无效，无法计算费用。");
}

QString totalOutOfRange()
{
    return QStringLiteral("计算出的总额超出可记录的范围（%1 至 %2 元），无法计算费用。")
        .arg(std::numeric_limits<qint32>::min())
        .arg(std::numeric_limits<qint32>::max());
}

} // namespace FeeMessages
