/*
 * Works out the discount from two amount texts: each must parse to a finite double, and the
 * caller's previous text is kept when either fails.
 */
#include "release/ReleaseAmounts.h"

#include <cmath>
#include <optional>

namespace {

std::optional<double> numberOf(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

namespace ReleaseAmounts {

QString discount(const QString &minuend, const QString &subtrahend, const QString &previous)
{
    const std::optional<double> a = numberOf(minuend);
    const std::optional<double> b = numberOf(subtrahend);
    if (!a || !b)
        return previous;
    const double difference = *a - *b;
    // Finite inputs can still overflow, as 1e308 − (−1e308) does.
    if (!std::isfinite(difference))
        return previous;
    // Fifteen significant digits: 0.3 − 0.1 reads "0.2", as an operator expects,
    // not the binary remainder.
    QString text = QString::number(difference, 'g', 15);
    // A negative zero result such as "-0" − "0" is shown as "0".
    if (text == u"-0")
        text = QStringLiteral("0");
    return text;
}

} // namespace ReleaseAmounts
