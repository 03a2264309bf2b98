#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <compare>
#include <optional>

// A local date and time of day as the pages write it, without a time zone.
// Parking time is measured on the wall clock: the difference between two of these
// is what the two texts say, whatever the zone's rules in between.
class WallTime
{
public:
    static constexpr qint64 MsecsPerHour = 3600 * 1000;
    static constexpr qint64 MsecsPerDay = 24 * MsecsPerHour;

    WallTime() = default;

    // "YYYY-MM-DD HH:MM:SS", or "YYYY-MM-DD" for midnight; blanks around are
    // ignored. Accepts exactly what DateTimeText::parse accepts.
    static std::optional<WallTime> parse(QStringView text);
    // The date and time of day of a local time, milliseconds included.
    static std::optional<WallTime> fromDateTime(const QDateTime &value);
    static WallTime fromDate(const QDate &date, int hour = 0, int minute = 0, int second = 0);

    QDate date() const { return QDate::fromJulianDay(julianDay()); }
    qint64 julianDay() const { return m_msecs / MsecsPerDay; }
    qint64 msecsOfDay() const { return m_msecs % MsecsPerDay; }
    int hour() const { return int(msecsOfDay() / MsecsPerHour); }

    // The same day and minutes with another hour of day (0-23).
    WallTime withHour(int hour) const;

    // Milliseconds from this to `other` (negative when `other` is earlier).
    qint64 msecsTo(const WallTime &other) const { return other.m_msecs - m_msecs; }

    // "YYYY-MM-DD HH:MM:SS"; fractions of a second are dropped.
    QString toText() const;

    auto operator<=>(const WallTime &) const = default;

private:
    explicit WallTime(qint64 msecs)
        : m_msecs(msecs)
    {
    }
    // Milliseconds since midnight starting Julian day 0. Only non-negative Julian
    // days are represented (4713 BC on), which keeps the arithmetic plain.
    qint64 m_msecs = 0;
};
