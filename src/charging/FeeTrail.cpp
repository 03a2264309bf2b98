/*
 * Turns a FeeTrail into the words the attendant reads: a first line for the tariff and, when any
 * rule fired, a second line of rule parts joined by "；". tariffLine and ruleParts both test for a
 * free stay applied before the tariff; in that case the free-stay words go into the tariff line,
 * so ruleParts leaves them out, and the valid-card remark with them. oneLine joins the same lines
 * into one.
 */
#include "charging/FeeTrail.h"

namespace {

// A trail without measured minutes shows 0 minutes.
QString freeStayWords(const FeeTrail &trail)
{
    return QStringLiteral("停留%1分钟，未超过免费停留%2分钟，免收")
        .arg(QString::number(trail.minutes.value_or(0)), QString::number(trail.freeMinutes));
}

// An unknown tariff says the amount was left as it was, naming the billing mode when there is one;
// a known tariff with no steps says the stay fell in no charging band.
QString tariffLine(const FeeTrail &trail)
{
    if (!trail.tariffKnown) {
        if (trail.billingMode.isEmpty())
            return QStringLiteral("未设定计费方式，金额保持原值");
        return QStringLiteral("计费方式“%1”没有对应的收费标准，金额保持原值").arg(trail.billingMode);
    }
    // A stay freed before the tariff ran has no steps to show, so its free-stay words stand in for
    // them.
    if (trail.freeStayBeforeTariff && trail.freeStay == FeeTrail::FreeStay::Applied)
        return trail.billingMode + QStringLiteral("：") + freeStayWords(trail);
    if (trail.steps.isEmpty())
        return trail.billingMode + QStringLiteral("：不在收费档内，金额保持原值");
    return trail.billingMode + QStringLiteral("：") + trail.steps.join(QStringLiteral("，"));
}

QStringList ruleParts(const FeeTrail &trail, const QString &customFeeName)
{
    QStringList parts;
    // Computed once because it decides both the valid-card remark and the free-stay part below.
    const bool freedBeforeTariff
        = trail.freeStayBeforeTariff && trail.freeStay == FeeTrail::FreeStay::Applied;
    switch (trail.card) {
    case FeeTrail::Card::None:
        break;
    case FeeTrail::Card::Valid:
        if (trail.monthlyFree)
            parts.append(QStringLiteral("月卡有效，免收"));
        else if (!freedBeforeTariff)
            parts.append(QStringLiteral("月卡有效，本计费方式照常收费"));
        break;
    case FeeTrail::Card::Expired:
        // left(10) keeps the "YYYY-MM-DD" part of the stored expiry; without a moved start,
        // charging ran from the entry time.
        if (trail.chargedFrom.isEmpty())
            parts.append(QStringLiteral("月卡%1已到期，按入场时间计费").arg(trail.cardExpiry.left(10)));
        else
            parts.append(
                QStringLiteral("月卡%1到期，自%2起计费").arg(trail.cardExpiry.left(10), trail.chargedFrom));
        break;
    case FeeTrail::Card::NoExpiry:
        parts.append(QStringLiteral("月卡未设到期时间，照常收费"));
        break;
    }
    if (trail.sameDayFree)
        parts.append(QStringLiteral("当天重复进入，免收"));
    // A free-minutes setting of 0 leaves the free-stay rule out of the words altogether, whatever
    // the trail says.
    if (!freedBeforeTariff && trail.freeMinutes > 0) {
        if (trail.freeStay == FeeTrail::FreeStay::Applied)
            parts.append(freeStayWords(trail));
        else if (trail.freeStay == FeeTrail::FreeStay::Passed)
            parts.append(QStringLiteral("已超过免费停留%1分钟").arg(trail.freeMinutes));
    }
    // A custom fee of 0 is left out; an empty caption falls back to "自定义费", and the total is shown
    // trimmed.
    if (trail.customFeeAdded && *trail.customFeeAdded != 0) {
        const QString name = customFeeName.isEmpty() ? QStringLiteral("自定义费") : customFeeName;
        parts.append(QStringLiteral("加%1%2元，共%3元")
                         .arg(name, QString::number(*trail.customFeeAdded), trail.total.trimmed()));
    }
    return parts;
}

} // namespace

// The tariff line always comes first; the rule line is added only when some part was collected.
QStringList FeeTrail::explanation(const QString &customFeeName) const
{
    QStringList lines {tariffLine(*this)};
    const QStringList parts = ruleParts(*this, customFeeName);
    if (!parts.isEmpty())
        lines.append(parts.join(QStringLiteral("；")));
    return lines;
}

QString FeeTrail::oneLine(const QString &customFeeName) const
{
    return explanation(customFeeName).join(QStringLiteral("；"));
}
