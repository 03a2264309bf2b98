/*
 * Reads text as a signed 64-bit whole number, telling text that is not a number apart from digits
 * that overflow, and tests whether a text is made only of digits.
 */
#include "charging/WholeNumber.h"

#include <limits>

namespace WholeNumber {

Parsed parse(QStringView text)
{
    const QStringView t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
        negative = t[i] == u'-';
        ++i;
    }
    if (i == t.size())
        return {};
    // Accumulate as a negative number: its range holds the 64-bit minimum too.
    qint64 value = 0;
    bool tooLarge = false;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c < u'0' || c > u'9')
            return {};
        // After an overflow the loop still checks every character, so "99999999999999999999x" is
        // NotANumber rather than TooLarge.
        if (!tooLarge
            && (__builtin_mul_overflow(value, qint64(10), &value)
                || __builtin_sub_overflow(value, qint64(c - u'0'), &value)))
            tooLarge = true;
    }
    if (tooLarge)
        return {Status::TooLarge, 0};
    if (!negative) {
        // Only the positive side can fail here: "9223372036854775808" accumulates to the minimum
        // and is TooLarge, while "-9223372036854775808" is Ok.
        if (value == std::numeric_limits<qint64>::min())
            return {Status::TooLarge, 0};
        value = -value;
    }
    return {Status::Ok, value};
}

} // namespace WholeNumber

bool Is_Number(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}
