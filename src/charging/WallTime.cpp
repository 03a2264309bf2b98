#include "charging/WallTime.h"

#include "data/DateTimeText.h"

namespace {

// The largest Julian day whose milliseconds still fit the 64-bit count.
constexpr qint64 MaxJulianDay = std::numeric_limits<qint64>::max() / WallTime::MsecsPerDay - 1;

bool digitsAt(QStringView text, qsizetype from, qsizetype count, int *value)
{
    int result = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        result = result * 10 + (c - u'0');
    }
    *value = result;
    return true;
}

// The canonical form, read without the general date parser: this runs for every
// case of a batch of millions.
std::optional<WallTime> parseCanonical(QStringView t)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (t.size() != 10 && t.size() != 19)
        return std::nullopt;
    if (!digitsAt(t, 0, 4, &year) || t[4] != u'-' || !digitsAt(t, 5, 2, &month) || t[7] != u'-'
        || !digitsAt(t, 8, 2, &day))
        return std::nullopt;
    if (t.size() == 19
        && (t[10] != u' ' || !digitsAt(t, 11, 2, &hour) || t[13] != u':' || !digitsAt(t, 14, 2, &minute)
            || t[16] != u':' || !digitsAt(t, 17, 2, &second)))
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return WallTime::fromDate(date, hour, minute, second);
}

} // namespace

std::optional<WallTime> WallTime::parse(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    if (auto canonical = parseCanonical(trimmed))
        return canonical;
    // Anything else goes through the program's one date-time reader, so that this
    // accepts no more and no less than the rest of the program.
    return fromDateTime(DateTimeText::parse(trimmed.toString()));
}

std::optional<WallTime> WallTime::fromDateTime(const QDateTime &value)
{
    if (!value.isValid())
        return std::nullopt;
    const qint64 day = value.date().toJulianDay();
    if (day < 0 || day > MaxJulianDay)
        return std::nullopt;
    return WallTime(day * MsecsPerDay + value.time().msecsSinceStartOfDay());
}

WallTime WallTime::fromDate(const QDate &date, int hour, int minute, int second)
{
    return WallTime(date.toJulianDay() * MsecsPerDay + ((hour * 60 + minute) * 60 + second) * qint64(1000));
}

WallTime WallTime::withHour(int hour) const
{
    return WallTime(m_msecs + (hour - this->hour()) * MsecsPerHour);
}

QString WallTime::toText() const
{
    int year = 0, month = 0, day = 0;
    date().getDate(&year, &month, &day);
    const qint64 seconds = msecsOfDay() / 1000;
    const auto two = [](qint64 v) { return QString::number(v).rightJustified(2, u'0'); };
    QString text = QString::number(year).rightJustified(4, u'0');
    text += u'-' + two(month) + u'-' + two(day) + u' ' + two(seconds / 3600) + u':' + two(seconds / 60 % 60)
        + u':' + two(seconds % 60);
    return text;
}
